/*
 * Checks that the ten clips lie end to end in index order, by moving one pointer through
 * orvalis_clips that must finish exactly at the data's end.
 */
#include "assets/assets.h"
#include <gtest/gtest.h>

TEST(Catalogue, VideoRecordsStartAtZeroAndCoverTheirFrames) {
    ASSERT_EQ(nvid, 10);
    const uint8_t *next = orvalis_clips;
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(videot[i].position, 0.0f);
        EXPECT_STREQ(videot[i].name, "");
        EXPECT_EQ(videot[i].frame_count, video_clip_frames[i]);
        EXPECT_EQ(videot[i].frames, next);
        next += videot[i].frame_count * video_frame_bytes;
    }
    EXPECT_EQ(next, orvalis_clips + video_total_frames * video_frame_bytes);
}
