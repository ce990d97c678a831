#include "assets/assets.h"
#include "demo/frame.h"
#include "demo/pipeline.h"
#include "effects/tunnel.h"
#include "effects/video.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The video's state that a frame moves on, so that one frame can be drawn
// twice from the same start.
constexpr size_t clips = std::size(videot);
struct VideoState {
    float positions[clips];
    int32_t previous;
    void save() {
        for (size_t i = 0; i < clips; i++) positions[i] = videot[i].position;
        previous = video_previous_time();
    }
    void restore() const {
        for (size_t i = 0; i < clips; i++) videot[i].position = positions[i];
        video_set_previous_time(previous);
    }
};

// The tunnel with the video added in its pass draws what the tunnel and
// then the video draw one after the other, and moves the clip alike: plain
// and two-level tunnels, a clip over half lit frames, the video off, and
// no tunnel (the video drawn over).
TEST(Pipeline, TunnelAndVideoDrawWhatTheyDrawInTurn) {
    init_tunneli();
    videot_reset();
    video_reset();
    struct Case {
        bool tunnel, video_off;
        float param, speed;
        int32_t video;
    } cases[] = {
        {true, false, 0.0f, 1.0f, 5}, {true, false, 1.0f, 1.0f, 5},  {true, false, 0.5f, 0.7f, 2},
        {true, true, 1.0f, 1.0f, 5},  {false, false, 1.0f, 1.3f, 0}, {false, true, 0.0f, 1.0f, 3},
    };
    std::vector<uint8_t> ref(frame_bytes);
    for (const Case &c : cases) {
        for (int32_t tick : {1000, 1002, 1337}) {
            SCOPED_TRACE(testing::Message() << "tunnel " << c.tunnel << " video off " << c.video_off << " param "
                                            << c.param << " tick " << tick);
            frame_settings = {c.video, c.tunnel, c.video_off, c.speed, 0, 0, 0, 0, false, c.param, 255, 0, 0, false};
            VideoState start;
            start.save();
            std::fill(buf, buf + frame_bytes, 0x5a);
            tunnel_and_video(tick);
            VideoState after;
            after.save();

            start.restore();
            std::fill(ref.begin(), ref.end(), 0x5a);
            if (c.tunnel) tunneli(ref.data(), tick, (int32_t)(c.param * 100.0f));
            set_video_spd(c.speed);
            if (!c.video_off) show_video(ref.data(), frame_video(), tick * 20, c.tunnel ? 0 : 16);
            ASSERT_TRUE(std::equal(ref.begin(), ref.end(), buf));
            for (size_t i = 0; i < clips; i++) EXPECT_EQ(videot[i].position, after.positions[i]) << "clip " << i;
            EXPECT_EQ(video_previous_time(), after.previous);
        }
    }
    videot_reset();
    video_reset();
}

}  // namespace
