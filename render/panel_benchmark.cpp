// Drawing the full main panel: the first window of the shipped panel file
// (every gauge of the main module over the two flood overlays), as the tour
// scenario leaves it, painted at 1x onto one picture per iteration.
#include <benchmark/benchmark.h>

#include <memory>

#include "display/snapshot.h"
#include "render/cairo_painter.h"

namespace {

using namespace tovrix::host;

DisplayList main_panel(Art& art, const char* mark, bool night)
{
    Scenario tour = load_scenario(TOVRIX_SOURCE_DIR "/scenarios/panel_tour.json");
    PanelConfig panel = load_panel_config(TOVRIX_SOURCE_DIR "/panels/panel.cfg");
    panel.windows.resize(1);
    return snapshot_panel(tour, panel, art, {TOVRIX_MODULE_DIR, {}, mark, night});
}

void draw(benchmark::State& state, const char* mark, bool night)
{
    Art art(art_folder(TOVRIX_ART_DIR), face_folder(TOVRIX_ART_DIR));
    DisplayList list = main_panel(art, mark, night);
    tovrix::render::CairoPainter painter(art);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(list.width), int(list.height)), cairo_surface_destroy);
    auto paint = [&] {
        cairo_t* cr = cairo_create(picture.get());
        painter.paint(cr, list);
        cairo_destroy(cr);
        cairo_surface_flush(picture.get());
    };
    paint();  // reads the bitmaps once, as the first frame of a run does
    for (auto _ : state) paint();
    state.counters["pixels"] = list.width * list.height;
}

// By day the flood overlays are hidden; at night with the flood lights on
// both full-panel pictures are drawn as well, the heaviest frame.
void BM_MainPanelDay(benchmark::State& state) { draw(state, "cruise", false); }
void BM_MainPanelNightFlood(benchmark::State& state) { draw(state, "flood on", true); }

BENCHMARK(BM_MainPanelDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainPanelNightFlood)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
