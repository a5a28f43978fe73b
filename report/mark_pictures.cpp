/*
 * Turns a run's marks into PNG files and a Markdown index, with one file for neighbouring marks
 * that look alike. Each add() records an entry and gives its picture to the encoder, which hands
 * pictures to take() in mark order, on a worker's or the caller's thread. take() holds one picture
 * back until a different one arrives, because the file's name needs the number of the run's last
 * mark; close_run() then names and queues it. finish() comes last: it closes the final run, waits
 * for the encoder and writes the index.
 */
#include "report/mark_pictures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "report/aural_table.h"
#include "display/picture_moment.h"

namespace tovrix::app {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// beyond ASCII can be.
bool is_word_character(unsigned char c) { return std::isalnum(c); }

// A letter beyond ASCII at `at`, in UTF-8: its bytes, lower-cased where it
// is a Latin-1 capital ("Ü" as "ü"); empty for anything else (a symbol,
// punctuation, a byte that starts no sequence). Letters are taken as every
// code point from U+00C0 on but the signs, punctuation and symbol blocks.
std::string letter_beyond_ascii(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The chain above gives leads from 0xF5 up a length of 3, so they are turned away here, as is
    // a sequence cut off by the end of the text.
    if (length == 0 || lead >= 0xF5 || at + length > text.size()) return {};
    // Keeps the lead byte's payload bits. "Ü" is C3 9C: C3 & 1F = 3, then 3 << 6 | 1C = DC; its
    // second byte plus 0x20 gives C3 BC, "ü".
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    const bool sign = code < 0xC0 || code == 0xD7 || code == 0xF7 || (code >= 0x2000 && code < 0x2C00) ||
                      (code >= 0x3000 && code < 0x3040) || (code >= 0xFE00 && code < 0x10000);
    if (sign) return {};
    std::string out = text.substr(at, length);
    // Latin-1 capitals, U+00C0 to U+00DE (U+00D7 is a sign): C3 80 to C3 9E.
    if (code >= 0xC0 && code <= 0xDE) out[1] = static_cast<char>(static_cast<unsigned char>(out[1]) + 0x20);
    return out;
}

// The longest start of `word` of at most `limit` bytes that ends between
// characters.
std::string cut_word(const std::string& word, size_t limit)
{
    // Backs up while the first byte left out is a continuation byte: "aü" (3 bytes) at limit 2
    // becomes "a", not "a" and half a letter.
    size_t end = std::min(limit, word.size());
    while (end > 0 && end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) --end;
    return word.substr(0, end);
}

// An apostrophe inside a word, "'" or U+2019 in UTF-8, at `at`: its length.
size_t apostrophe(const std::string& text, size_t at)
{
    if (text[at] == '\'') return 1;
    if (text.compare(at, 3, "\xE2\x80\x99") == 0) return 3;
    return 0;
}

// Markdown that shows the text as written, on one line.
std::string markdown_text(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Line breaks become spaces, as one would end the table row. This test also keeps a NUL
        // from strchr, which would match its own terminator.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        if (std::strchr("\\`*_[]<>|#", c)) out += '\\';
        out += c;
    }
    return out;
}

// Two painted pictures are the same when every pixel is (of an RGB picture,
// the colour: its fourth byte is unused).
bool same_pixels(cairo_surface_t* a, cairo_surface_t* b)
{
    // Cairo may hold drawing back; flushing brings it into the pixel memory read below.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const cairo_format_t format = cairo_image_surface_get_format(a);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    if (cairo_image_surface_get_format(b) != format || cairo_image_surface_get_width(b) != width ||
        cairo_image_surface_get_height(b) != height)
        return false;
    const int stride_a = cairo_image_surface_get_stride(a), stride_b = cairo_image_surface_get_stride(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    if (!pa || !pb) return false;
    const uint32_t mask = format == CAIRO_FORMAT_RGB24 ? 0x00FFFFFF : 0xFFFFFFFF;
    for (int y = 0; y < height; ++y) {
        const auto* row_a = reinterpret_cast<const uint32_t*>(pa + ptrdiff_t(y) * stride_a);
        const auto* row_b = reinterpret_cast<const uint32_t*>(pb + ptrdiff_t(y) * stride_b);
        uint32_t differ = 0;  // a row at a time, so that the loop runs many pixels a step
        for (int x = 0; x < width; ++x) differ |= row_a[x] ^ row_b[x];
        // The fourth byte is masked once a row, after all its differences are gathered.
        if (differ & mask) return false;
    }
    return true;
}

}  // namespace

std::string picture_slug(const std::string& label, size_t limit)
{
    // Starts with one empty word so that back() is valid; a separator opens a new word only after
    // a filled one, so runs of them count once and at most the last word is empty.
    std::vector<std::string> words(1);
    for (size_t at = 0; at < label.size();) {
        const unsigned char c = static_cast<unsigned char>(label[at]);
        if (is_word_character(c)) {
            words.back() += static_cast<char>(std::tolower(c));
            ++at;
        } else if (const std::string letter = letter_beyond_ascii(label, at); !letter.empty()) {
            words.back() += letter;
            at += letter.size();
        } else if (size_t n = apostrophe(label, at); n && !words.back().empty()) {
            at += n;  // "captain's": one word
        } else {
            if (!words.back().empty()) words.emplace_back();
            ++at;
        }
    }
    if (words.back().empty()) words.pop_back();
    if (words.empty()) return {};
    if (words.front().size() >= limit) return cut_word(words.front(), limit);
    std::string slug = words.front();
    // Stops at the first word that does not fit, even if a later one would: "fire test panel" at
    // limit 10 gives "fire-test" (9), as "-panel" would make 15.
    for (size_t i = 1; i < words.size() && slug.size() + 1 + words[i].size() <= limit; ++i) slug += '-' + words[i];
    return slug;
}

std::string picture_file_name(size_t first, size_t last, const std::string& label)
{
    // Two 64-bit numbers of 20 digits, the hyphen and the terminator take 42 bytes.
    char numbers[48];
    if (last > first)
        std::snprintf(numbers, sizeof numbers, "%02zu-%02zu", first, last);
    else
        std::snprintf(numbers, sizeof numbers, "%02zu", first);
    const std::string slug = picture_slug(label);
    return std::string(numbers) + (slug.empty() ? "" : "-") + slug + ".png";
}

PictureSeries::PictureSeries(
    std::filesystem::path dir, std::string title, double rate_hz, render::PreparedImages* images, unsigned workers)
    : m_dir(std::move(dir)),
      m_title(std::move(title)),
      m_rate_hz(rate_hz),
      m_pending(nullptr, cairo_surface_destroy),
      m_encoder(workers, images, [this](size_t index, render::CairoPainter::Surface picture) {
          take(index, std::move(picture));
      })
{
}

// The entry goes in first and the lock is released before painted(), which may run take() on this
// very thread and lock the same mutex. Entries and the encoder's pictures are numbered separately,
// so add() must be called from one thread at a time.
void PictureSeries::add(render::CairoPainter::Surface picture, const std::string& label, int64_t frame)
{
    {
        const std::lock_guard lock(m_entries_mutex);
        m_entries.push_back({label, frame, {}});
    }
    m_encoder.painted(std::move(picture));
}

void PictureSeries::add(host::DisplayList list, const std::string& label, int64_t frame)
{
    size_t index;
    {
        const std::lock_guard lock(m_entries_mutex);
        index = m_entries.size();
        m_entries.push_back({label, frame, {}});
    }
    // This name serves only for painting errors; close_run() names the file written, once the
    // run's length is known.
    m_encoder.paint(std::move(list), m_dir / picture_file_name(index + 1, index + 1, label));
}

void PictureSeries::take(size_t index, render::CairoPainter::Surface picture)
{
    // For pictures A, A, B the second A is recycled, and B at index 2 closes the run as marks
    // 01-02.
    if (m_pending && same_pixels(m_pending.get(), picture.get())) {
        m_encoder.recycle(std::move(picture));
        return;
    }
    close_run(index);
    m_pending = std::move(picture);
    m_pending_first = index;
}

void PictureSeries::close_run(size_t end)
{
    if (!m_pending) return;
    std::string label;
    {
        const std::lock_guard lock(m_entries_mutex);
        // Copied under the lock, since an add() meanwhile may move the entries in memory.
        label = m_entries[m_pending_first].label;
    }
    // `end` is an index from 0 just past the run, and so also the number, from 1, of its last
    // mark.
    const std::string name = picture_file_name(m_pending_first + 1, end, label);
    // m_names holds m_pending_first names at this point, so resizing gives this name to exactly
    // the run's marks.
    m_names.resize(end, name);
    ++m_files;
    // queue() does not wait for room: this can run while other pictures wait for this thread to
    // hand them on.
    m_encoder.queue(std::move(m_pending), m_dir / name);
    m_pending = {nullptr, cairo_surface_destroy};
}

void PictureSeries::finish()
{
    // Once ordered() returns, no take() is running or to come, so m_pending and m_entries are used
    // here without a lock. The last run must be closed before the encoder's finish(), which then
    // waits for its file too.
    m_encoder.ordered();
    close_run(m_entries.size());
    m_encoder.finish();
    for (size_t i = 0; i < m_entries.size(); ++i) m_entries[i].file = m_names.at(i);

    const std::filesystem::path file = m_dir / "index.md";
    // Binary keeps the line ends as "\n" on every system. The stream creates no folder, so m_dir
    // must exist by now.
    std::ofstream index(file, std::ios::binary | std::ios::trunc);
    if (!index) throw std::runtime_error(file.string() + ": cannot be written");
    char settle[32];
    std::snprintf(settle, sizeof settle, "%g s", host::settled_seconds);
    index << "# Pictures: " << markdown_text(m_title) << "\n\n"
          << "The instruments at each mark: at the moment the mark states, else once they have settled within "
             "its phase (nothing they show changed for "
          << settle
          << "), or at the phase's last frame when they never do. "
             "Marks in a row whose pictures are the same share one file, named after the first of them "
             "with the range of their numbers.\n\n"
          << "| Mark | Phase | Pictured at | Picture |\n"
          << "|---:|---|---|---|\n";
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Only the label needs escaping: a file name's slug keeps no ASCII characters but letters,
        // digits and hyphens. Frame 90 at 18 Hz is pictured at 5 seconds.
        index << "| " << i + 1 << " | " << markdown_text(e.label) << " | "
              << clock_time(static_cast<double>(e.frame) / m_rate_hz) << " | [" << e.file << "](" << e.file << ") |\n";
    }
    // Closing writes out what is still buffered, so a full disk may show only in the check after
    // it.
    index.close();
    if (!index) throw std::runtime_error(file.string() + ": writing failed");
}

}  // namespace tovrix::app
