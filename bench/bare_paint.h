#pragma once

// The baseline of a window's first paint: a bare widget of the same size shown, its events let
// run as the window's are, and grabbed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace bench {

inline void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

inline void paint_bare_widget(int width, int height) {
    QWidget bare;
    bare.resize(width, height);
    bare.show();
    settle();
    benchmark::DoNotOptimize(bare.grab());
}

}  // namespace bench
