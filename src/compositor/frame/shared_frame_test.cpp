/*
 * These tests pin down copy-on-write for shared frames: make_mut keeps the pointer when one handle
 * holds the frame and detaches onto a copy when others do. They compare raw pointers to tell the
 * two paths apart, then read pixels through each handle. The last cases cover copies into recycled
 * storage and the opaque note, which must not outlive a change to the pixels.
 */
#include "compositor/frame/shared_frame.h"

#include <gtest/gtest.h>

#include "raster-core/convert/frame_recycling.h"

namespace compositor::frame {
namespace {

TEST(SharedFrame, FilledHoldsTheColourEverywhere) {
    const SharedFrame f = filled(3, 2, {0.5f, 0.25f, 0.0f, 0.5f});
    ASSERT_TRUE(f->consistent());
    EXPECT_EQ(f->channels, 4u);
    for (std::size_t i = 0; i < f->pixels.size(); i += 4) {
        EXPECT_EQ(f->pixels[i], 0.5f);
        EXPECT_EQ(f->pixels[i + 1], 0.25f);
        EXPECT_EQ(f->pixels[i + 3], 0.5f);
    }
    EXPECT_EQ(*transparent(3, 2), *filled(3, 2, {0, 0, 0, 0}));
}

TEST(SharedFrame, MakeMutCopiesOnlyWhenShared) {
    SharedFrame sole = filled(2, 2, {1, 1, 1, 1});
    const LinearFrame* before = sole.get();
    make_mut(sole).pixels[0] = 0.0f;
    EXPECT_EQ(sole.get(), before) << "a sole holder changes the frame in place";

    SharedFrame mine = sole;
    const SharedFrame kept = sole;  // e.g. the cache's handle
    make_mut(mine).pixels[1] = 0.0f;
    EXPECT_NE(mine.get(), kept.get());
    EXPECT_EQ(kept->pixels[1], 1.0f) << "the other holder never sees the change";
    EXPECT_EQ(mine->pixels[1], 0.0f);
    EXPECT_EQ(mine->pixels[0], 0.0f);
}

TEST(SharedFrame, ACopyIntoRecycledStorageHoldsEveryValue) {
    LinearFrame f = LinearFrame::zeroed(300, 250, 4);
    // Values run from -400 to 576 and repeat every 977, so a stale 1.0 left from the recycled
    // storage breaks the comparison nearly anywhere.
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<float>(i % 977) - 400.0f;
    raster_core::convert::FrameRecycling recycling(false);
    share(LinearFrame{std::vector<float>(f.pixels.size(), 1.0f), 300, 250, 4});  // dropped: its storage is kept
    SharedFrame mine = share(f);
    const SharedFrame kept = mine;
    EXPECT_EQ(make_mut(mine), f);
    EXPECT_NE(mine.get(), kept.get());
    // A frame whose values do not fill its sides is copied as it is.
    LinearFrame odd = LinearFrame::zeroed(2, 2, 4);
    // The sides call for 2 × 2 × 4 = 16 values, and 5 remain.
    odd.pixels.resize(5, 3.0f);
    EXPECT_EQ(copy_of(odd), odd);
}

TEST(SharedFrame, ChangingAFrameInPlaceClearsItsMakersNote) {
    using raster_core::convert::known_plain_opaque;
    SharedFrame sole = filled(2, 2, {1, 1, 1, 1});
    raster_core::convert::note_plain_opaque(sole, true);
    SharedFrame mine = sole;
    make_mut(mine).pixels[3] = 0.5f;  // a copy, without the note
    EXPECT_FALSE(known_plain_opaque(mine));
    EXPECT_TRUE(known_plain_opaque(sole)) << "the other holder's frame is unchanged";
    mine.reset();
    // The pointer stays the same here, so the note has to be cleared on the very frame it was made
    // for.
    make_mut(sole).pixels[3] = 0.5f;  // in place
    EXPECT_FALSE(known_plain_opaque(sole));
}

}  // namespace
}  // namespace compositor::frame
