// GaugeSound's wave reader and mixer: a wave file either refused or read
// into whole frames, then played as a one-shot and a loop, stopped, mixed
// and cleared in the order the remaining bytes give, never touching memory
// it does not own.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "mixer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tovrix::fuzz::require;
    // First byte: how many bytes of the rest are the wave file.
    if (size < 2) return 0;
    const size_t wave_size = std::min<size_t>(size - 1, size_t(data[0]) * 16 + 44);
    const uint8_t* wave = data + 1;
    const uint8_t* ops = wave + wave_size;
    const size_t op_count = std::min<size_t>(size - 1 - wave_size, 64);

    GaugeSoundClip clip{};
    const int read = gaugesound_wave_parse(wave, wave_size, &clip);
    require(read ? (clip.channels == 1 || clip.channels == 2) : (clip.samples == nullptr && clip.frames == 0));
    std::vector<unsigned char> copy(wave, wave + wave_size);

    GaugeSoundMixer mixer;
    gaugesound_mixer_init(&mixer);
    std::vector<int16_t> out(2 * 512);
    for (size_t i = 0; i < op_count; ++i) {
        const char id[2] = {char('a' + ops[i] % 4), 0};
        switch (ops[i] >> 5) {
            case 0:
            case 1: {
                GaugeSoundClip c{};
                if (gaugesound_wave_parse(copy.data(), copy.size(), &c))
                    gaugesound_mixer_play(&mixer, &c, id, ops[i] >> 5);
                break;
            }
            case 2: gaugesound_mixer_stop(&mixer, id); break;
            case 3: gaugesound_mixer_clear(&mixer); break;
            default: gaugesound_mixer_mix(&mixer, out.data(), 1 + ops[i] % 512); break;
        }
        require(mixer.count >= 0 && mixer.count <= GAUGESOUND_MAX_VOICES);
    }
    gaugesound_mixer_clear(&mixer);
    gaugesound_clip_free(&clip);
    return 0;
}
