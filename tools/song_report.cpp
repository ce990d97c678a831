/*
 * Turns a WAV render and its tick log into `name value` lines on stdout. The command line is split
 * into file names and the blocks flag, read_wav and read_ticks then fill one vector each, and
 * songstats_analyse makes the report that is printed. Both readers return false with a message in
 * err, to which the main function adds the program name. The exit status is 2 for a wrong command
 * line and 1 for input that cannot be read or analysed. No figure is printed until the analysis
 * has succeeded.
 */
#include "tools/song_report.h"
#include "tools/options.h"
#include "tools/songstats.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static const char *usage =
    "usage: song-report RENDER.wav TICKS.log [--blocks]\n"
    "       song-report --help | --version\n"
    "RENDER.wav and TICKS.log are what `modrender SONG.mod RENDER.wav --ticks-log\n"
    "TICKS.log` writes (16-bit mono at 44100 Hz, one tick every 1075 frames).\n"
    "Prints one figure a line as `name value`: clipped samples, sample and true\n"
    "peak, RMS, the median change of texture (loudness, brightness, onset density,\n"
    "pitch classes of 16-row blocks) at order boundaries and inside orders and\n"
    "their ratio, and the onset autocorrelation at the beat. --blocks adds one\n"
    "line per block.\n";

// Reads a little-endian number of up to four bytes, starting from its last, most significant byte:
// 44 AC 00 00 gives 0xAC44, which is 44100. The caller must have checked that at + bytes lies
// inside b.
static uint32_t le(const std::vector<uint8_t> &b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | b[at + i];
    return v;
}

// The samples of a 16-bit mono 44100 Hz WAV; false with the problem in err.
static bool read_wav(const std::string &path, std::vector<int16_t> *out, std::string *err) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *err = path + ": cannot open";
        return false;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        *err = path + ": not a WAV file";
        return false;
    }
    bool format_ok = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = le(b, at + 4, 4);
        size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, while
        // body + size could where size_t has 32 bits.
        if (size > b.size() - body) {
            *err = path + ": truncated chunk";
            return false;
        }
        if (!std::memcmp(b.data() + at, "fmt ", 4) && size >= 16) {
            // The size test above keeps offset 14 inside the chunk. Byte rate and block size,
            // bytes 8 to 13, are not compared.
            format_ok = le(b, body, 2) == 1 && le(b, body + 2, 2) == 1 && le(b, body + 4, 4) == 44100 &&
                        le(b, body + 14, 2) == 16;
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            // The format has to be known before samples are decoded, so a data chunk that comes
            // ahead of its fmt chunk is refused too.
            if (!format_ok) {
                *err = path + ": not 16-bit mono PCM at 44100 Hz";
                return false;
            }
            // An odd last byte is dropped: 5 bytes give 2 samples.
            out->resize(size / 2);
            for (size_t i = 0; i < out->size(); i++) (*out)[i] = (int16_t)le(b, body + 2 * i, 2);
            return true;
        }
        // Chunks start at even offsets and the pad byte is not counted in size: a body at 20 with
        // size 5 is followed by a chunk at 26.
        at = body + size + (size & 1);
    }
    *err = path + ": no audio data";
    return false;
}

// Order and row of every tick; false with the problem in err.
static bool read_ticks(const std::string &path, std::vector<songstats_tick> *out, std::string *err) {
    std::ifstream f(path);
    if (!f) {
        *err = path + ": cannot open";
        return false;
    }
    std::string line;
    // Blank and comment lines are counted as well, so the number in the message is the line's
    // place in the file.
    for (int number = 1; std::getline(f, line); number++) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        long tick;
        songstats_tick t;
        // The tick must equal the number of entries stored so far, because the analysis takes the
        // vector index as the tick's time. Ticks 0, 1, 3 fail at the third entry. Further columns
        // are ignored.
        if (!(in >> tick >> t.order >> t.row) || tick != (long)out->size()) {
            *err = path + ": line " + std::to_string(number) + " is not `tick order row ...` in turn";
            return false;
        }
        out->push_back(t);
    }
    return true;
}

int song_report_main(int argc, char **argv) {
    std::vector<std::string> files;
    bool blocks = false;
    for (int i = 1; i < argc; i++) {
        if (option_info("song-report", argv[i], usage)) return 0;
        std::string a = argv[i];
        if (a == "--blocks") {
            blocks = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "song-report: unknown option %s\n%s", a.c_str(), usage);
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::vector<int16_t> samples;
    std::vector<songstats_tick> ticks;
    std::string err;
    // A failed WAV read skips the tick log, so err holds the first problem.
    if (!read_wav(files[0], &samples, &err) || !read_ticks(files[1], &ticks, &err)) {
        std::fprintf(stderr, "song-report: %s\n", err.c_str());
        return 1;
    }
    songstats_report r;
    if (!songstats_analyse(samples.data(), samples.size(), ticks, &r)) {
        std::fprintf(stderr, "song-report: %s: the render does not cover two order positions\n", files[0].c_str());
        return 1;
    }
    std::printf("seconds %.1f\n", r.frames / 44100.0);
    std::printf("clipped %llu\n", (unsigned long long)r.clipped);
    std::printf("sample_peak_dbfs %.2f\n", r.peak_db);
    std::printf("true_peak_dbfs %.2f\n", r.true_peak_db);
    std::printf("rms_dbfs %.2f\n", r.rms_db);
    std::printf("texture_boundary_median %.3f\n", songstats_median(r.boundary_changes));
    std::printf("texture_inside_median %.3f\n", songstats_median(r.inside_changes));
    std::printf("texture_ratio %.2f\n", r.texture_ratio);
    std::printf("beat_autocorrelation %.2f\n", r.beat_autocorrelation);
    if (blocks) {
        static const char *names[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
        for (size_t b = 0; b < r.blocks.size(); b++) {
            const songstats_block &k = r.blocks[b];
            // Index 0 is A, as in the chroma array; on a tie the lower index stays.
            int top = 0;
            for (int c = 1; c < 12; c++) top = k.chroma[c] > k.chroma[top] ? c : top;
            std::printf("block %d %d %.1f %.1f %.1f %.2f %.1f %s", k.order, k.first_row, k.first_frame / 44100.0,
                        k.loudness, k.peak, k.brightness, k.onsets, names[top]);
            // The change from the block before.
            if (b > 0) {
                bool boundary = r.blocks[b - 1].order != k.order;
                // Both change lists are in block order, so the number of earlier pairs of the same
                // kind is the index wanted. With orders 0 0 1 1 and b = 3, the earlier pairs are
                // one inside and one boundary, and this inside pair reads inside_changes[1].
                size_t nb = 0, ni = 0;
                for (size_t i = 1; i < b; i++) (r.blocks[i - 1].order != r.blocks[i].order ? nb : ni)++;
                std::printf(" %.2f%s", boundary ? r.boundary_changes[nb] : r.inside_changes[ni], boundary ? " *" : "");
            }
            std::printf("\n");
        }
    }
    return 0;
}
