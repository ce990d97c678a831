#include "tools/capture.h"
#include "assets/assets.h"
#include "demo/blit.h"
#include "demo/show.h"
#include "demo/startup.h"
#include "demo/timeline.h"
#include "music/driver.h"
#include "music/loader.h"
#include "music/player.h"
#include "sound/mixer.h"
#include "tools/options.h"
#include "tools/outfile.h"
#include "tools/png.h"
#include "tools/render.h"
#include "tools/wav.h"
#include "tools/y4m.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int32_t capture_tick;
int32_t capture_position;
static int32_t capture_scene;  // scene row of the frame just drawn
uint16_t capture_screen[320 * 240];

static int32_t next_tick;
static int32_t buffers_done;
static bool ended;

int32_t capture_buffers_due(int32_t tick) {
    return (int32_t)((int64_t)tick * 20 * 44100 / ((int64_t)render_buffer_frames * 1000)) + 1;
}

// The song is converted in place when loaded, so every run after the first
// in one process loads a fresh copy of the untouched image.
static uint8_t *fresh_song() {
    static std::vector<uint8_t> copy;
    copy = pt_guardedcopy(formula3, formula3_size);
    return copy.data();
}

void capture_begin() {
    // Everything a fresh process starts with.
    render_reset();
    show_reset();

    build_effect_tables();
    render_setup(44100);
    mzx_get(fresh_song());
    init_palette_rgb565(1, 0);
    std::memset(capture_screen, 0, sizeof capture_screen);
    next_tick = 1;
    buffers_done = 0;
    ended = false;
}

// The show's frame, drawn as a live run draws it: no events come in, and
// the picture lands on the capture's screen.
static void no_events() {}
static void present_on_screen(const uint8_t *frame) { blit_frame(frame, (uint8_t *)capture_screen, 640); }

bool capture_next_frame(void (*wav_sink)(const uint8_t *data, int bytes)) {
    if (ended) return false;
    int32_t tick = next_tick + 1;
    uint8_t audio[render_buffer_frames * 2];
    for (int32_t due = capture_buffers_due(tick); buffers_done < due; buffers_done++) {
        render_buffer(audio);
        if (wav_sink) wav_sink(audio, (int)sizeof audio);
    }
    capture_position = mzx_position();
    capture_scene = scene_lookup(capture_position);
    ended = show_step(tick, capture_position, no_events, present_on_screen);
    capture_tick = tick;
    next_tick = tick + 1;
    return true;
}

void capture_audio_until(int64_t frames, void (*wav_sink)(const uint8_t *data, int bytes)) {
    uint8_t audio[render_buffer_frames * 2];
    for (; (int64_t)buffers_done * render_buffer_frames < frames; buffers_done++) {
        render_buffer(audio);
        if (wav_sink) wav_sink(audio, (int)sizeof audio);
    }
}

uint64_t capture_hash() {
    uint64_t h = 1469598103934665603ull;
    const uint8_t *p = (const uint8_t *)capture_screen;
    for (size_t i = 0; i < sizeof capture_screen; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The grey a 5-6-5 screen pixel shows: its 6-bit green, the finest of the
// three channels, widened to 8 bits.
static uint8_t screen_grey(uint16_t v) {
    uint32_t g = (v >> 5) & 63;
    return (uint8_t)(g << 2 | g >> 4);
}

static void screen_to_grey(const uint16_t *screen, uint8_t *grey) {
    for (int i = 0; i < 320 * 240; i++) grey[i] = screen_grey(screen[i]);
}

// Output: the screen as RGB, 5-6-5 widened to 8 bits a channel.
static void screen_rgb(uint8_t *rgb) {
    for (int i = 0; i < 320 * 240; i++) {
        uint16_t v = capture_screen[i];
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        rgb[3 * i] = (uint8_t)(r << 3 | r >> 2);
        rgb[3 * i + 1] = (uint8_t)(g << 2 | g >> 4);
        rgb[3 * i + 2] = (uint8_t)(b << 3 | b >> 2);
    }
}

// Digits for the contact sheet's labels, 3x5 pixels each.
static const uint16_t digit_glyphs[10] = {
    0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF,
};

static void draw_number(uint8_t *rgb, int32_t width, int32_t x, int32_t y, int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    for (int c = 0; text[c]; c++) {
        if (text[c] < '0' || text[c] > '9') continue;
        uint16_t g = digit_glyphs[text[c] - '0'];
        for (int r = 0; r < 5; r++)
            for (int k = 0; k < 3; k++)
                if (g >> (14 - (r * 3 + k)) & 1)
                    for (int sy = 0; sy < 2; sy++)
                        for (int sx = 0; sx < 2; sx++) {
                            uint8_t *p = rgb + 3 * ((size_t)(y + 2 * r + sy) * width + x + c * 8 + 2 * k + sx);
                            p[0] = p[1] = p[2] = 255;
                        }
    }
}

static const char capture_usage[] =
    "usage: orvalis-capture [--out DIR] [--from POS] [--to POS] [--every N]\n"
    "                       [--sheet FILE.png] [--wav FILE.wav] [--y4m FILE|-] [--clip]\n"
    "       orvalis-capture --help | --version\n"
    "\n"
    "Renders the show offline, deterministically and faster than real time, through\n"
    "the show's own timeline, effect pipeline and blit. Only the clock, the audio\n"
    "sink and the output differ from a live run.\n"
    "\n"
    "Clock model (an ideal live run): the start time is when the first audio\n"
    "callback has run; frames are drawn on demo ticks 2, 4, 6, ... (20 ms each,\n"
    "drawing takes no time); the audio device consumes 2048-frame buffers at\n"
    "44100 Hz from the start time, so a frame at demo tick k sees the music\n"
    "position after the callbacks for buffers 0 .. floor(k x 20 x 44100 / 2048000).\n"
    "Frames before --from are computed but not written, so trails, video\n"
    "positions and timeline memories carry over as in a live run.\n"
    "\n"
    "  --out DIR        write each selected frame as DIR/frame_TICK_POS.png (320x240)\n"
    "  --from POS       first music position written (default 0)\n"
    "  --to POS         last music position written; the run stops after it\n"
    "  --every N        write every Nth selected frame to --out (default 1)\n"
    "  --sheet FILE     a contact sheet: one frame per scene row, labelled with its position\n"
    "  --wav FILE       the audio of the same run (16-bit mono, 44100 Hz), from the start\n"
    "                   time up to the last frame drawn\n"
    "  --y4m FILE|-     every selected frame as a YUV4MPEG2 stream (grey, 320x240 with the\n"
    "                   letterbox, 25 frames per second); - is standard output\n"
    "  --clip           make --y4m and --wav a clip whose picture and sound start and end\n"
    "                   together: the stream opens with a leading frame, the screen as it\n"
    "                   stood 40 ms before the first selected frame (black at the show's\n"
    "                   start), and the WAV runs from that moment to 40 ms after the last\n"
    "                   frame, 1764 samples per frame\n"
    "\n"
    "The outputs appear together, when the whole run has succeeded; a failed or\n"
    "interrupted run leaves them all as they were. A range without a frame is\n"
    "refused (status 2).\n";

// Audio samples of one demo tick (20 ms at 44100 Hz).
constexpr int64_t samples_per_tick = 882;

static wav_writer capture_wav;
static void wav_sink(const uint8_t *data, int bytes) { wav_write(&capture_wav, data, (size_t)bytes); }

// With --clip the audio is held back until it is known to lie under the
// clip's frames: clip_audio holds the samples from clip_audio_from on.
static std::vector<uint8_t> clip_audio;
static int64_t clip_audio_from;
static void clip_sink(const uint8_t *data, int bytes) { clip_audio.insert(clip_audio.end(), data, data + bytes); }

// Writes (or, before the clip, drops) the held samples before sample until.
static void clip_release(int64_t until, bool write) {
    int64_t n = until - clip_audio_from;
    if (n <= 0) return;
    if (n > (int64_t)clip_audio.size() / 2) n = (int64_t)clip_audio.size() / 2;
    if (write) wav_write(&capture_wav, clip_audio.data(), (size_t)n * 2);
    clip_audio.erase(clip_audio.begin(), clip_audio.begin() + n * 2);
    clip_audio_from += n;
}

// Whether a file name has the form of the frames --out writes,
// frame_TICK_POS.png.
static bool frame_name(const std::string &name) {
    size_t i = 6, n = name.size();
    if (name.rfind("frame_", 0) != 0 || n < 4 || name.compare(n - 4, 4, ".png") != 0) return false;
    size_t digits = 0;
    for (; i < n - 4 && std::isdigit((unsigned char)name[i]); i++) digits++;
    if (!digits || i >= n - 4 || name[i++] != '_') return false;
    if (i < n - 4 && name[i] == '-') i++;
    digits = 0;
    for (; i < n - 4 && std::isdigit((unsigned char)name[i]); i++) digits++;
    return digits && i == n - 4;
}

// What a run is asked for, from its command line.
struct capture_options {
    std::string out_dir, sheet_path, wav_path, y4m_path;
    int32_t from = 0, to = INT32_MAX, every = 1;
    bool clip = false;
};

// Reads the command line into o and checks that its options go together:
// -1 when the run goes on, otherwise the exit status (0 after --help).
static int capture_parse(int argc, char **argv, capture_options *o) {
    for (int i = 1; i < argc; i++) {
        if (option_info("orvalis-capture", argv[i], capture_usage)) return 0;
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--out" && has_value) {
            o->out_dir = argv[++i];
        } else if (a == "--sheet" && has_value) {
            o->sheet_path = argv[++i];
        } else if (a == "--wav" && has_value) {
            o->wav_path = argv[++i];
        } else if (a == "--y4m" && has_value) {
            o->y4m_path = argv[++i];
        } else if (a == "--clip") {
            o->clip = true;
        } else if ((a == "--from" || a == "--to" || a == "--every") && has_value) {
            int32_t *dst = a == "--from" ? &o->from : a == "--to" ? &o->to : &o->every;
            bool count = a == "--every";
            if (!option_int("orvalis-capture", a.c_str(), argv[++i], count ? 1 : 0, 100000,
                            count ? "a whole number of at least 1" : "a whole number from 0", dst))
                return 2;
        } else {
            std::fprintf(stderr, "orvalis-capture: unknown option or missing value: %s\n%s", a.c_str(), capture_usage);
            return 2;
        }
    }
    if (o->from > o->to) {
        std::fprintf(stderr, "orvalis-capture: --from %d is after --to %d\n", o->from, o->to);
        return 2;
    }
    if (o->out_dir.empty() && o->sheet_path.empty() && o->wav_path.empty() && o->y4m_path.empty()) {
        std::fprintf(stderr, "orvalis-capture: nothing to write: give --out, --sheet, --wav or --y4m\n%s",
                     capture_usage);
        return 2;
    }
    if (o->clip && o->wav_path.empty() && o->y4m_path.empty()) {
        std::fprintf(stderr, "orvalis-capture: --clip shapes --y4m and --wav: give one of them\n");
        return 2;
    }
    return -1;
}

// The outputs by option, --out's folder last. Each is renamed into place at
// the end, so one would replace another.
struct named_output {
    const char *option;
    const std::string &path;
};
constexpr int named_outputs = 4;
constexpr int named_files = 3;  // the outputs before --out's folder

// Checks that no two outputs are one file and makes --out's folder: -1 when
// the run goes on, otherwise the exit status.
static int capture_check_paths(const capture_options &o, const named_output *outputs) {
    for (int i = 0; i < named_outputs; i++)
        for (int j = i + 1; j < named_outputs; j++)
            if (!outputs[i].path.empty() && !outputs[j].path.empty() && out_same(outputs[i].path, outputs[j].path)) {
                std::fprintf(stderr, "orvalis-capture: %s and %s both name %s\n", outputs[j].option, outputs[i].option,
                             outputs[j].path.c_str());
                return 2;
            }
    if (o.out_dir.empty()) return -1;
    struct stat st;
    if (stat(o.out_dir.c_str(), &st) != 0) {
        if (mkdir(o.out_dir.c_str(), 0777) != 0) {
            std::fprintf(stderr, "orvalis-capture: cannot create %s: %s\n", o.out_dir.c_str(), std::strerror(errno));
            return 1;
        }
        out_made_dir(o.out_dir);
    }
    if (access(o.out_dir.c_str(), W_OK) != 0 || stat(o.out_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "orvalis-capture: %s is not a writable directory\n", o.out_dir.c_str());
        return 1;
    }
    // The frames are outputs too: another output may not be one of them.
    std::string frames_at = out_landing(o.out_dir) + "/";
    for (int i = 0; i < named_files; i++) {
        std::string lands = outputs[i].path.empty() || outputs[i].path == "-" ? "" : out_landing(outputs[i].path);
        if (lands.rfind(frames_at, 0) == 0 && frame_name(lands.substr(frames_at.size()))) {
            std::fprintf(stderr, "orvalis-capture: %s names %s, a frame that --out writes\n", outputs[i].option,
                         outputs[i].path.c_str());
            return 2;
        }
    }
    return -1;
}

// Contact sheet: 8 columns of half-size frames with a label strip.
constexpr int32_t sheet_cell_w = 160, sheet_cell_h = 100 + 14, sheet_cols = 8;
constexpr int32_t sheet_rows = (scene_rows + sheet_cols - 1) / sheet_cols;

// The run's outputs as they fill, frame by frame.
struct capture_job {
    const capture_options &o;
    const named_output *outputs;
    y4m_writer y4m{};
    std::vector<uint8_t> sheet{}, rgb{}, grey{};
    std::vector<uint16_t> screen_before{};  // with --clip, the screen before the first selected frame
    void (*sink)(const uint8_t *, int) = nullptr;
    bool progress = false;
    int64_t selected = 0, written = 0;
    int32_t first_tick = -1, last_tick = -1;  // the selected frames
    int32_t last_scene = -1, frames_in_scene = 0;
    std::string err{};
    bool ok = true;
};

// Checks and opens every output before the long render, not after it: -1
// when the run goes on, otherwise the exit status.
static int capture_open(capture_job *job) {
    const capture_options &o = job->o;
    if (!o.sheet_path.empty() && !out_check(o.sheet_path, nullptr, &job->err)) {
        std::fprintf(stderr, "orvalis-capture: %s\n", job->err.c_str());
        return 1;
    }
    if (!o.wav_path.empty() && !wav_open(&capture_wav, o.wav_path, nullptr, 44100, 16, &job->err)) {
        std::fprintf(stderr, "orvalis-capture: %s\n", job->err.c_str());
        return 1;
    }
    if (!o.y4m_path.empty() && !y4m_open(&job->y4m, o.y4m_path, &job->err)) {
        std::fprintf(stderr, "orvalis-capture: %s\n", job->err.c_str());
        if (!o.wav_path.empty()) wav_abandon(&capture_wav);
        return 1;
    }
    job->sheet.assign(o.sheet_path.empty() ? 0 : (size_t)sheet_cell_w * sheet_cols * sheet_cell_h * sheet_rows * 3, 0);
    job->rgb.assign(320 * 240 * 3, 0);
    job->grey.assign(y4m_frame_bytes, 0);
    job->screen_before.assign(o.clip ? 320 * 240 : 0, 0);  // the cleared screen
    job->sink = o.wav_path.empty() ? nullptr : o.clip ? clip_sink : wav_sink;
    clip_audio.clear();
    clip_audio_from = 0;
    job->progress = isatty(2);
    return -1;
}

// A failure in the middle of the run, on a line of its own after the
// progress bar.
static void capture_fail(capture_job *job, const char *what) {
    std::fprintf(stderr, "%sorvalis-capture: %s\n", job->progress ? "\n" : "", what);
    job->ok = false;
}

// The frame just drawn into the PNG files of --out.
static void capture_write_png(capture_job *job, int32_t pos) {
    const capture_options &o = job->o;
    screen_rgb(job->rgb.data());
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%06d_%04d.png", capture_tick, pos);
    // Through a link or standard output, a frame may still be another output.
    for (int i = 0; i < named_files && job->ok; i++)
        if (!job->outputs[i].path.empty() && out_same(o.out_dir + name, job->outputs[i].path))
            capture_fail(job, (std::string(job->outputs[i].option) + " names " + o.out_dir + name +
                               ", a frame that --out writes")
                                  .c_str());
    if (job->ok && !png_write_rgb(o.out_dir + name, job->rgb.data(), 320, 240, &job->err))
        capture_fail(job, job->err.c_str());
    job->written++;
}

// The frame just drawn into the contact sheet, a few frames into its
// scene, once the picture has settled.
static void capture_sheet_cell(capture_job *job, int32_t pos) {
    job->frames_in_scene = capture_scene == job->last_scene ? job->frames_in_scene + 1 : 0;
    job->last_scene = capture_scene;
    if (job->frames_in_scene > 6 || capture_scene < 0) return;
    int32_t cx = (capture_scene % sheet_cols) * sheet_cell_w, cy = (capture_scene / sheet_cols) * sheet_cell_h;
    int32_t sw = sheet_cell_w * sheet_cols;
    for (int32_t y = 0; y < 100; y++)
        for (int32_t x = 0; x < 160; x++) {
            uint8_t *p = &job->sheet[3 * ((size_t)(cy + y) * sw + cx + x)];
            p[0] = p[1] = p[2] = screen_grey(capture_screen[(20 + 2 * y) * 320 + 2 * x]);
        }
    for (int32_t y = 100; y < sheet_cell_h; y++)
        std::memset(&job->sheet[3 * ((size_t)(cy + y) * sw + cx)], 0, (size_t)sheet_cell_w * 3);
    draw_number(job->sheet.data(), sw, cx + 4, cy + 102, pos);
}

// The show from its start to --to (or its end), each selected frame into
// the outputs; stops at the first failure.
static void capture_frames(capture_job *job) {
    const capture_options &o = job->o;
    capture_begin();
    for (;;) {
        if (job->first_tick < 0 && !job->screen_before.empty())
            std::memcpy(job->screen_before.data(), capture_screen, sizeof capture_screen);
        if (!job->ok || !capture_next_frame(job->sink)) break;
        int32_t pos = capture_position;
        if (pos > o.to) break;
        // Once begun, the selection runs on unbroken, as a stream must.
        bool in_range = job->first_tick >= 0 || pos >= o.from;
        if (in_range) {
            if (job->first_tick < 0) {
                job->first_tick = capture_tick;
                if (o.clip && !o.y4m_path.empty()) {
                    screen_to_grey(job->screen_before.data(), job->grey.data());
                    y4m_write_frame(&job->y4m, job->grey.data());
                }
            }
            job->last_tick = capture_tick;
        }
        // Samples before this frame's tick lie under the clip's earlier
        // frames once it has begun, and before its leading frame until then.
        if (o.clip && job->sink) clip_release(samples_per_tick * capture_tick, in_range);
        if (in_range && !o.y4m_path.empty()) {
            screen_to_grey(capture_screen, job->grey.data());
            y4m_write_frame(&job->y4m, job->grey.data());
            job->written++;
            if (job->y4m.out.error)
                capture_fail(job, ("cannot write " + o.y4m_path + ": " + std::strerror(job->y4m.out.error)).c_str());
        }
        if (in_range && !o.out_dir.empty() && job->selected++ % o.every == 0) capture_write_png(job, pos);
        if (in_range && !job->sheet.empty()) capture_sheet_cell(job, pos);
        if (job->progress && capture_tick % 50 == 0) {
            int32_t done = pos < 0 ? 0 : (pos > 1841 ? 1841 : pos);
            int bar = done * 40 / 1841;
            std::fprintf(stderr, "\r[%.*s%.*s] position %4d  frame %6d  written %lld", bar,
                         "########################################", 40 - bar,
                         "........................................", pos, capture_tick / 2, (long long)job->written);
        }
    }
    if (job->progress) std::fputc('\n', stderr);
}

// Closes a stream output that the run wrote, or abandons it after a
// failure; false when closing fails.
template <typename writer>
static bool capture_close(bool ok, writer *w, bool (*close)(writer *, std::string *), void (*abandon)(writer *)) {
    if (!ok) {
        abandon(w);
        return false;
    }
    std::string err;
    if (close(w, &err)) return true;
    std::fprintf(stderr, "orvalis-capture: %s\n", err.c_str());
    return false;
}

// The end of the run: the refusal of an empty range, the clip's last
// samples, the sheet, and every output closed, or all abandoned after a
// failure. The exit status.
static int capture_finish(capture_job *job) {
    const capture_options &o = job->o;
    // A range without a frame is refused, whatever the outputs: an empty
    // stream is no video, an empty clip has no place in time, and a sheet or
    // folder without frames would pass for a success.
    bool empty = job->ok && job->first_tick < 0;
    if (empty) {
        if (o.to == INT32_MAX)
            std::fprintf(stderr, "orvalis-capture: no frame of the show lies at or after --from %d\n", o.from);
        else
            std::fprintf(stderr, "orvalis-capture: no frame of the show lies between --from %d and --to %d\n", o.from,
                         o.to);
        job->ok = false;
    }
    if (job->ok && o.clip && job->sink) {
        // The last frame stays on the screen for its 40 ms.
        int64_t end = samples_per_tick * (job->last_tick + 2);
        capture_audio_until(end, job->sink);
        clip_release(end, true);
    }
    if (!o.sheet_path.empty() && job->ok &&
        !png_write_rgb(o.sheet_path, job->sheet.data(), sheet_cell_w * sheet_cols, sheet_cell_h * sheet_rows,
                       &job->err)) {
        std::fprintf(stderr, "orvalis-capture: %s\n", job->err.c_str());
        job->ok = false;
    }
    if (!o.y4m_path.empty()) job->ok = capture_close(job->ok, &job->y4m, y4m_close, y4m_abandon);
    if (!o.wav_path.empty()) job->ok = capture_close(job->ok, &capture_wav, wav_close, wav_abandon);
    clip_audio.clear();
    return job->ok ? 0 : empty ? 2 : 1;
}

static int capture_run(int argc, char **argv) {
    capture_options o;
    int status = capture_parse(argc, argv, &o);
    if (status >= 0) return status;
    const named_output outputs[named_outputs] = {
        {"--sheet", o.sheet_path}, {"--wav", o.wav_path}, {"--y4m", o.y4m_path}, {"--out", o.out_dir}};
    status = capture_check_paths(o, outputs);
    if (status >= 0) return status;
    capture_job job{o, outputs};
    status = capture_open(&job);
    if (status >= 0) return status;
    capture_frames(&job);
    return capture_finish(&job);
}

int capture_main(int argc, char **argv) { return out_run("orvalis-capture", capture_run, argc, argv); }
