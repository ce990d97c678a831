// The composition: nineteen order positions over eighteen patterns in A
// minor at speed 6 (about 102 beats per minute at 41 ticks per second; four
// rows to a beat, a 64-row pattern is four bars). Channel 0 carries the
// drums, 1 the bass, 2 the chords, 3 the lead, arpeggios and effects. The
// sections follow the show: intro, build, main groove, breakdown, stutter,
// a driving second main part, the climb, the climax and the ending, with
// hits on the rows where the picture cuts.
#include "assets/gen/song.h"

static int score_ok = 1;
// Per-channel level of the section being written, 64 = the samples' own
// volumes: notes get a set-volume command scaled by it.
static int level[4] = {64, 64, 64, 64};
static void levels(int a, int b, int c, int d) { level[0] = a, level[1] = b, level[2] = c, level[3] = d; }

// Effect numbers.
enum {
    ARP = 0x0,
    PORTUP = 0x1,
    PORTDN = 0x2,
    TONE = 0x3,
    VIB = 0x4,
    TONEVOL = 0x5,
    VIBVOL = 0x6,
    TREM = 0x7,
    OFFSET = 0x9,
    VSLIDE = 0xA,
    VOL = 0xC,
    EXT = 0xE,
    SPEED = 0xF
};
// Extended commands (effect 0xE, high nibble of the parameter).
enum { FINEUP = 0x10, FINEDN = 0x20, RETRIG = 0x90, FINEVUP = 0xA0, FINEVDN = 0xB0, CUT = 0xC0, DELAY = 0xD0 };

static song_cell *at(int p, int r, int c) { return &song_cells[p][r][c]; }

static void fx(int p, int r, int c, int e, int prm) {
    if (r < 0 || r > 63) return;
    at(p, r, c)->effect = (uint8_t)e;
    at(p, r, c)->param = (uint8_t)prm;
}

// An effect on a row that has neither a note nor an effect of its own.
static void fx_free(int p, int r, int c, int e, int prm) {
    if (r < 0 || r > 63) return;
    const song_cell *x = at(p, r, c);
    if (x->note == 84 && x->sample == 0 && x->effect == 0 && x->param == 0) fx(p, r, c, e, prm);
}

static void play(int p, int r, int c, int s, int index, int e, int prm) {
    if (index < 0 || index > 83 || r < 0 || r > 63) {
        score_ok = 0;
        return;
    }
    if (s && level[c] < 64) {
        if (e == 0 && prm == 0)
            e = VOL, prm = song_slots[s].volume * level[c] / 64;
        else if (e == VOL)
            prm = prm * level[c] / 64;
    }
    song_cell *x = at(p, r, c);
    x->sample = (uint8_t)s;
    x->note = (uint8_t)index;
    x->effect = (uint8_t)e;
    x->param = (uint8_t)prm;
}

// A pitched note given as a MIDI pitch.
static void nt(int p, int r, int c, int s, int midi, int e = 0, int prm = 0) {
    play(p, r, c, s, midi + song_slots[s].transpose, e, prm);
}

// An unpitched sample at the note that plays it as made.
static void hit(int p, int r, int c, int s, int e = 0, int prm = 0) { play(p, r, c, s, song_slots[s].native, e, prm); }

// "C4", "F#5", "Bb3" to a MIDI pitch.
static int pitch(const char *s) {
    static const int step[7] = {9, 11, 0, 2, 4, 5, 7};
    int n = step[s[0] - 'A'];
    int i = 1;
    if (s[i] == '#')
        n++, i++;
    else if (s[i] == 'b')
        n--, i++;
    return n + 12 * (s[i] - '0' + 1);
}

// Chords: pad root, minor or major, bass root, the three chord tones.
enum { AM, FM, CM, GM, EMIN, DM, EMAJ };
struct song_chord {
    int pad;
    int minor;
    int bass;
    int tone[3];
};
static const song_chord chords[7] = {
    {57, 1, 33, {57, 60, 64}},  // A minor
    {53, 0, 29, {53, 57, 60}},  // F major
    {60, 0, 36, {60, 64, 67}},  // C major
    {55, 0, 31, {55, 59, 62}},  // G major
    {52, 1, 28, {52, 55, 59}},  // E minor
    {62, 1, 38, {62, 65, 69}},  // D minor
    {52, 0, 28, {52, 56, 59}},  // E major
};

// The chord of each bar of each pattern.
static const int prog[song_pattern_count][4] = {
    {AM, FM, CM, GM},   {AM, FM, CM, GM},   {AM, FM, CM, GM}, {FM, GM, AM, EMAJ}, {AM, FM, CM, GM}, {AM, FM, CM, GM},
    {FM, GM, EMIN, AM}, {FM, GM, CM, EMAJ}, {FM, GM, AM, AM}, {FM, GM, AM, EMAJ}, {AM, AM, FM, GM}, {AM, FM, CM, GM},
    {AM, FM, CM, GM},   {AM, FM, CM, GM},   {FM, GM, AM, AM}, {FM, GM, AM, EMAJ}, {AM, FM, CM, GM}, {AM, FM, AM, AM}};

static const song_chord *bar_chord(int p, int row) { return &chords[prog[p][row / 16]]; }

// Drum line on channel 0 from row r0, one character per row: K kick (k soft,
// d late), S snare (s, a, b softer; r, q rolls), C clap, h hat (g soft),
// o open hat, R ride, T M L toms, I impact, V reverse cymbal.
static void drums(int p, int r0, const char *s) {
    for (int i = 0; s[i]; i++) {
        int r = r0 + i;
        switch (s[i]) {
            case 'K':
                hit(p, r, 0, S_KICK);
                break;
            case 'k':
                hit(p, r, 0, S_KICK, VOL, 36);
                break;
            case 'd':
                hit(p, r, 0, S_KICK, EXT, DELAY | 3);
                break;  // pushed late, a flam
            case 'S':
                hit(p, r, 0, S_SNARE);
                break;
            case 's':
                hit(p, r, 0, S_SNARE, VOL, 20);
                break;
            case 'a':
                hit(p, r, 0, S_SNARE, VOL, 26);
                break;
            case 'b':
                hit(p, r, 0, S_SNARE, VOL, 34);
                break;
            case 'r':
                hit(p, r, 0, S_SNARE, EXT, RETRIG | 3);
                break;  // two hits in the row
            case 'q':
                hit(p, r, 0, S_SNARE, EXT, RETRIG | 2);
                break;  // three hits in the row
            case 'C':
                hit(p, r, 0, S_CLAP);
                break;
            case 'h':
                hit(p, r, 0, S_HAT);
                break;
            case 'g':
                hit(p, r, 0, S_HAT, VOL, 18);
                break;
            case 'o':
                hit(p, r, 0, S_OPENHAT);
                break;
            case 'R':
                hit(p, r, 0, S_RIDE);
                break;
            case 'T':
                play(p, r, 0, S_TOM, 55, 0, 0);
                break;
            case 'M':
                play(p, r, 0, S_TOM, 51, 0, 0);
                break;
            case 'L':
                play(p, r, 0, S_TOM, 46, 0, 0);
                break;
            case 'I':
                hit(p, r, 0, S_IMPACT);
                break;
            case 'V':
                hit(p, r, 0, S_REVCYM);
                break;
            default:
                break;
        }
    }
}

// Bass line for one bar on channel 1 over the bar's chord: R root, O octave,
// F fifth, b flat seventh, G glide to the root, ~ quick fade, x cut two
// ticks into the row.
static void bassbar(int p, int bar, int s, const char *pat) {
    int root = bar_chord(p, bar * 16)->bass;
    for (int i = 0; i < 16 && pat[i]; i++) {
        int r = bar * 16 + i;
        switch (pat[i]) {
            case 'R':
                nt(p, r, 1, s, root);
                break;
            case 'O':
                nt(p, r, 1, s, root + 12);
                break;
            case 'F':
                nt(p, r, 1, s, root + 7);
                break;
            case 'b':
                nt(p, r, 1, s, root + 10);
                break;
            case 'G':
                nt(p, r, 1, s, root, TONE, 0x60);
                break;  // glide, no restart
            case '~':
                fx(p, r, 1, VSLIDE, 0x0C);
                break;
            case 'x':
                fx(p, r, 1, EXT, CUT | 2);
                break;
            default:
                break;
        }
    }
}

static void bassline(int p, int s, const char *pat) {
    for (int bar = 0; bar < 4; bar++) bassbar(p, bar, s, pat);
}

// Sustained pad chord on channel 2.
static void pad(int p, int r, int chord, int e = 0, int prm = 0) {
    nt(p, r, 2, chords[chord].minor ? S_PADMIN : S_PADMAJ, chords[chord].pad, e, prm);
}

// One pad chord per bar (at volume vol, or the pad's own when 0); the last
// row before each change dips the volume so the change does not jump.
static void pads(int p, int vol = 0) {
    for (int bar = 0; bar < 4; bar++) {
        if (vol)
            pad(p, bar * 16, prog[p][bar], VOL, vol);
        else
            pad(p, bar * 16, prog[p][bar]);
        fx_free(p, bar * 16 + 15, 2, VSLIDE, 0x03);
    }
}

static void stab(int p, int r, int chord, int e = 0, int prm = 0) {
    nt(p, r, 2, chords[chord].minor ? S_STABMIN : S_STABMAJ, chords[chord].pad, e, prm);
}

// Stab rhythm on channel 2 over the bar chords: A plain, c gated after two
// ticks, o started half-way into the sample.
static void stabs(int p, int r0, const char *s) {
    for (int i = 0; s[i]; i++) {
        int r = r0 + i, ch = prog[p][r / 16];
        if (s[i] == 'A')
            stab(p, r, ch);
        else if (s[i] == 'c')
            stab(p, r, ch, EXT, CUT | 2);
        else if (s[i] == 'o')
            stab(p, r, ch, OFFSET, 0x18);
    }
}

// Arpeggio over the chord of each row: digit d plays chord tone d % 3,
// d / 3 octaves up, plus `oct` octaves; off-beat notes a little softer.
static void arps(int p, int c, int s, int r0, const char *pat, int oct) {
    for (int i = 0; pat[i]; i++) {
        if (pat[i] < '0' || pat[i] > '9') continue;
        int r = r0 + i, d = pat[i] - '0';
        int m = bar_chord(p, r)->tone[d % 3] + 12 * (d / 3 + oct);
        if (r % 4 == 0)
            nt(p, r, c, s, m);
        else
            nt(p, r, c, s, m, VOL, song_slots[s].volume * 3 / 4);
    }
}

// Chip arpeggio (command 0xy) on channel 3: each bar holds the chord root
// with the chord's third and fifth cycling every tick; notes at 'a'.
static void chiparp(int p, int r0, const char *pat, int oct) {
    for (int i = 0; pat[i]; i++) {
        int r = r0 + i;
        const song_chord *ch = bar_chord(p, r);
        int xy = ch->minor ? 0x37 : 0x47;
        if (pat[i] == 'a')
            nt(p, r, 3, S_CHIP, ch->tone[0] + 12 * oct, ARP, xy);
        else if (pat[i] == '-')
            fx(p, r, 3, ARP, xy);
        else if (pat[i] == 'x')
            fx(p, r, 3, EXT, CUT | 3);
    }
}

// Melody on channel c: tokens "row:note:length", a note written "~E5"
// glides there with tone portamento. Notes of six rows or more get vibrato
// after their attack; a note followed by a rest fades with vibrato.
static void melody(int p, int c, int s, const char *m) {
    int tokens[32][3], count = 0;
    for (const char *q = m; *q && count < 32;) {
        while (*q == ' ') q++;
        if (!*q) break;
        int row = 0;
        while (*q >= '0' && *q <= '9') row = row * 10 + (*q++ - '0');
        q++;
        int glide = 0;
        if (*q == '~') glide = 1, q++;
        int n = pitch(q);
        while (*q && *q != ':') q++;
        q++;
        int len = 0;
        while (*q >= '0' && *q <= '9') len = len * 10 + (*q++ - '0');
        tokens[count][0] = row;
        tokens[count][1] = n * 2 + glide;
        tokens[count][2] = len;
        count++;
    }
    for (int i = 0; i < count; i++) {
        int row = tokens[i][0], n = tokens[i][1] / 2, len = tokens[i][2];
        if (tokens[i][1] & 1)
            nt(p, row, c, s, n, TONE, 0x0C);
        else
            nt(p, row, c, s, n);
        if (len >= 6)
            for (int r = row + 3; r < row + len && r < 64; r++) fx_free(p, r, c, VIB, 0x41);
        // The release stops at anything else already written on the channel.
        int next = i + 1 < count ? tokens[i + 1][0] : 64;
        for (int r = row + len; r < next && r < row + len + 3 && r < 64; r++) {
            if (at(p, r, c)->note != 84) break;
            fx_free(p, r, c, r == row + len ? VIBVOL : VSLIDE, r == row + len ? 0x06 : 0x0A);
        }
    }
}

// The main hook over A minor, F, C, G, with two endings.
static const char *hook_a =
    "4:A4:2 6:C5:2 8:E5:4 12:D5:2 14:C5:2 16:C5:4 20:A4:2 22:C5:2 24:F5:6 30:E5:2 "
    "32:E5:4 36:G5:4 40:E5:2 42:D5:2 44:C5:4 48:D5:6 54:B4:2 56:D5:4 60:C5:2 62:B4:2";
static const char *hook_a2 =
    "4:A4:2 6:C5:2 8:E5:4 12:D5:2 14:C5:2 16:C5:4 20:A4:2 22:C5:2 24:F5:6 30:E5:2 "
    "32:G5:4 36:E5:2 38:G5:2 40:A5:6 46:G5:2 48:D5:4 52:E5:2 54:D5:2 56:~B4:6";
// Over F, G, E minor, A minor.
static const char *lead_b =
    "4:A5:4 8:G5:2 10:F5:2 12:E5:2 14:F5:2 16:G5:6 22:F5:2 24:E5:2 26:D5:2 28:E5:4 "
    "32:B4:4 36:E5:4 40:G5:4 44:A5:2 46:G5:2 48:E5:8 56:C5:4 60:A4:4";
// Over F, G, C, E.
static const char *lead_b2 =
    "4:A5:4 8:G5:2 10:F5:2 12:E5:2 14:F5:2 16:G5:6 22:A5:2 24:G5:4 28:F5:2 30:E5:2 "
    "32:E5:4 36:G5:2 38:E5:2 40:C5:8 48:B4:10";
// Over F, G, A minor, A minor.
static const char *lead_c =
    "4:C5:2 6:F5:2 8:A5:4 12:G5:2 14:F5:2 16:G5:8 24:D5:4 28:B4:4 "
    "32:C5:2 34:E5:2 36:A5:6 42:G5:2 44:E5:4 48:E5:6 54:D5:2 56:C5:4 60:B4:2 62:C5:2";

// Same drum bar four times.
static void drums4(int p, const char *bar) {
    for (int b = 0; b < 4; b++) drums(p, b * 16, bar);
}

// Order 0, the opening: the atmosphere alone, the bell joins in the second
// bar, a reverse cymbal draws in the next order.
static void pat_intro_a(int p) {
    levels(40, 64, 64, 40);
    fx(p, 0, 0, SPEED, 6);
    nt(p, 0, 1, S_ATMOS, 45, SPEED, 98);
    melody(p, 3, S_BELL,
           "18:A4:4 22:C5:4 26:F5:4 30:E5:4 34:G5:4 38:E5:4 42:C5:4 46:D5:4 "
           "50:B4:4 54:D5:4 58:G5:4 62:D5:2");
    hit(p, 48, 0, S_REVCYM);
}

// Order 1, the titles: the pads and a sub bass take over from the
// atmosphere, a soft kick marks the beat under the bell.
static void pat_intro_b(int p) {
    levels(28, 36, 30, 36);
    for (int bar = 0; bar < 3; bar++) drums(p, bar * 16, "K...K...K...K...");
    drums(p, 48, "V...............");
    bassline(p, S_SUB, "R...............");
    pads(p);
    melody(p, 3, S_BELL,
           "0:E5:4 4:C5:4 8:A4:8 16:A4:4 20:C5:4 24:F5:4 28:E5:4 32:E5:4 36:G5:4 "
           "40:C5:8 48:B4:4 52:D5:4 56:G4:8");
}

// Order 2, the first tunnel: four to the floor with hats, the off-beat
// bass and plucked arpeggios come in.
static void pat_build_a(int p) {
    levels(56, 60, 48, 56);
    drums4(p, "K.h.K.h.K.h.K.h.");
    bassline(p, S_BASS, "..R~..R~..R~..R~");
    pads(p);
    hit(p, 0, 3, S_CRASH);
    arps(p, 3, S_PLUCK, 2, "12321010123210", 1);
    arps(p, 3, S_PLUCK, 16, "0123210101232101", 1);
    arps(p, 3, S_PLUCK, 32, "0123210101232101", 1);
    arps(p, 3, S_PLUCK, 48, "0123210101232101", 1);
}

// Order 3, the fast tunnel and the film: the backbeat, eighth-note bass,
// arpeggios an octave up; an impact and a snare build into the riser.
static void pat_build_b(int p) {
    levels(60, 56, 44, 48);
    for (int bar = 0; bar < 3; bar++) drums(p, bar * 16, "K.h.S.h.K.h.S.hh");
    drums(p, 48, "I.......s.s.SSSS");
    bassbar(p, 0, S_BASS, "R~R~R~R~R~R~R~R~");
    bassbar(p, 1, S_BASS, "R~R~R~R~R~R~R~R~");
    bassbar(p, 2, S_BASS, "R~R~R~R~R~R~O~R~");
    bassbar(p, 3, S_BASS, "R.......R.R.RRRR");
    pads(p);
    for (int r = 56; r < 64; r++) fx(p, r, 2, VSLIDE, 0x10);
    hit(p, 0, 3, S_CRASH);
    arps(p, 3, S_PLUCK, 4, "321012343210", 2);
    arps(p, 3, S_PLUCK, 16, "0123432101234345", 2);
    hit(p, 32, 3, S_RISER);
}

static const char *groove_a = "K.h.S.h.K.hKS.h.";
static const char *groove_b = "K.h.S.h.K.hKS.hh";
static const char *bass_main = "R~.R~.R~..R~O~R~";
static const char *groove_16 = "KhghShghKhgKShgh";  // sixteenth hats

// Order 4, the handles: the full groove and the hook on the lead.
static void pat_main_a(int p) {
    levels(64, 52, 48, 64);
    drums(p, 0, groove_a);
    drums(p, 16, groove_b);
    drums(p, 32, groove_a);
    drums(p, 48, groove_b);
    bassline(p, S_BASS, bass_main);
    pads(p);
    hit(p, 0, 3, S_CRASH);
    melody(p, 3, S_LEAD, hook_a);
}

// Order 5: the groove drops to half time under long bass notes, stabs
// take the pads' place and the hook climbs to its higher ending.
static void pat_main_a2(int p) {
    levels(48, 52, 44, 52);
    drums4(p, "K.g.g.g.S.g.g.g.");
    bassline(p, S_BASS, "R.......R.....~.");
    for (int bar = 0; bar < 4; bar++) stabs(p, bar * 16, "A.....c...c...c.");
    melody(p, 3, S_LEAD, hook_a2);
}

// Order 6, the second video: kick and snare back at full time without
// hats, a busier bass, the pads back and the second tune on the keys.
static void pat_main_b(int p) {
    levels(56, 48, 44, 64);
    drums4(p, "K...S...K..KS...");
    bassline(p, S_BASS, "R~.RO~.R~.R~F~R~");
    pads(p);
    melody(p, 3, S_KEYS, lead_b);
}

// Order 7: the loudest groove yet, sixteenth hats and claps under stabs,
// then the reverse cymbal, and the held bass sinks as everything stops.
static void pat_main_b2(int p) {
    levels(60, 60, 52, 64);
    for (int bar = 0; bar < 3; bar++) drums(p, bar * 16, "KhChShohKhCKShoh");
    drums(p, 48, "V...............");
    for (int bar = 0; bar < 3; bar++) bassbar(p, bar, S_BASS, "R~.RO~.R~.R~F~R~");
    bassbar(p, 3, S_BASS, "R...............");
    for (int r = 56; r < 64; r++) fx(p, r, 1, EXT, FINEDN | 1);
    for (int bar = 0; bar < 3; bar++) stabs(p, bar * 16, "A.c...c.A.c...c.");
    pad(p, 48, prog[p][3]);
    for (int r = 56; r < 63; r++) fx(p, r, 2, EXT, FINEVDN | 1);
    hit(p, 0, 3, S_CRASH);
    melody(p, 3, S_LEAD, lead_b2);
}

// Order 8, the breakdown: a falling whoosh, then a soft ride under
// trembling pads, keys and the choir on a sub bass.
static void pat_break_a(int p) {
    levels(20, 36, 22, 30);
    hit(p, 0, 0, S_WHOOSH);
    for (int bar = 1; bar < 4; bar++) drums(p, bar * 16, "R...R...R...R...");
    bassbar(p, 0, S_SUB, "R...............");
    for (int bar = 1; bar < 4; bar++) bassbar(p, bar, S_SUB, "G...............");
    pads(p);
    for (int r = 1; r < 64; r++) fx_free(p, r, 2, TREM, 0x34);
    melody(p, 3, S_KEYS, "0:A4:4 4:C5:4 8:F5:4 12:E5:4 32:E5:4 36:C5:4 40:A4:2 42:B4:2 44:C5:4");
    melody(p, 3, S_CHOIR, "16:D5:16 48:E5:16");
}

// Order 9: the keys an octave up over a heartbeat kick, then the drums and
// the bass come back and the tape stops.
static void pat_break_b(int p) {
    levels(28, 44, 26, 36);
    drums(p, 0, "K.......K.......");
    drums(p, 16, "K.......K...K.K.");
    bassbar(p, 0, S_SUB, "G...............");
    bassbar(p, 1, S_SUB, "G..............~");
    pads(p);
    melody(p, 3, S_KEYS, "0:A5:4 4:C6:4 8:F6:4 12:G6:4 16:E6:4 20:D6:4 24:C6:4 28:B5:4");
    levels(60, 60, 44, 56);
    drums(p, 32, "K.h.S.h.K.hKS.h.");
    drums(p, 48, "KSKSKSSSK.......");
    bassbar(p, 2, S_BASS, bass_main);
    bassbar(p, 3, S_BASS, "R~R~R~R~R.......");
    arps(p, 3, S_PLUCK, 32, "0123210123454321", 1);
    arps(p, 3, S_PLUCK, 48, "01230123", 1);
    nt(p, 56, 3, S_LEAD, pitch("E5"));
    // Tape stop: the rows slow down while every voice sinks.
    for (int r = 56; r < 64; r++) fx(p, r, 0, SPEED, 7 + (r - 56));
    static const int bass_fall[7] = {3, 4, 5, 6, 8, 10, 12};
    static const int high_fall[7] = {1, 2, 3, 4, 5, 6, 8};
    for (int i = 0; i < 7; i++) {
        fx(p, 57 + i, 1, PORTDN, bass_fall[i]);
        fx(p, 57 + i, 2, PORTDN, high_fall[i]);
        fx(p, 57 + i, 3, PORTDN, high_fall[i]);
    }
}

// Orders 10 and 11, the stutter. Order 10 is dark: kick and toms under a
// gated bass, zaps on the picture's cuts. Order 11 bursts open with
// sixteenth hats, chopped stabs, the chip arpeggio and the hits.
static const char *stutter_bass = "Rx.Rx.Rx..RxRxOx";

static void pat_stutter_a(int p) {
    levels(48, 52, 56, 40);
    drums4(p, "K..TK..MK..LK.M.");
    fx(p, 0, 0, SPEED, 6);
    fx(p, 0, 2, VOL, 0);  // the pad sunk by the tape stop falls silent
    bassline(p, S_BASS, stutter_bass);
    static const int zaps[2] = {0, 32};
    for (int i = 0; i < 2; i++) hit(p, zaps[i], 3, S_ZAP);
}

static void pat_stutter_b(int p) {
    levels(64, 60, 52, 64);
    drums(p, 0, "KSSSKhghKhgKShgh");
    drums(p, 16, groove_16);
    drums(p, 32, "CCCCCohgKhgKShgh");
    drums(p, 48, groove_16);
    bassline(p, S_BASS, "RxORxORxO.RxRxOx");
    // Three hits at the top, five at the third bar, rising.
    stabs(p, 0, "Accc..o.c.o.A.cc");
    stabs(p, 16, "A.cc..o.c.o.A.cc");
    stabs(p, 32, "ccccA.o.c.o.A.cc");
    stabs(p, 48, "A.cc..o.c.o.A...");
    for (int i = 0; i < 3; i++) play(p, 1 + i, 3, S_ZAP, 60 + 2 * i, PORTUP, 4);
    for (int i = 0; i < 5; i++) play(p, 32 + i, 3, S_ZAP, 57 + 2 * i, PORTUP, 4);
    chiparp(p, 4, "a--xa--xa--x", 2);
    chiparp(p, 16, "a--xa--xa--xa--x", 2);
    chiparp(p, 40, "a--xa--x", 2);
    chiparp(p, 48, "a--xa--xa--xa--x", 2);
}

// Order 12, the tunnel again: the reese bass drives under kick, snare and
// the pads alone; the top is empty.
static const char *bass_drive = "R.RO.RR.R.RO.RR.";

static void pat_drive_a(int p) {
    levels(60, 64, 48, 40);
    drums4(p, "K...S...K..KS...");
    bassline(p, S_REESE, bass_drive);
    pads(p);
    fx(p, 0, 3, SPEED, 103);
}

// Order 13: the hook returns over the reese with stabs and claps.
static void pat_drive_b(int p) {
    levels(64, 60, 48, 64);
    drums4(p, "KhChShohKhoKShoC");
    bassline(p, S_REESE, bass_drive);
    for (int bar = 0; bar < 4; bar++) stabs(p, bar * 16, "A.c...c...c...c.");
    hit(p, 0, 3, S_CRASH);
    melody(p, 3, S_LEAD, hook_a2);
}

// Orders 14 and 15, the tunnel with blur: the drums thin to kick and ride,
// the reese holds, the keys take the third tune.
static void pat_drive_c(int p) {
    levels(52, 56, 44, 56);
    drums4(p, "K...R.g.S...R.g.");
    bassline(p, S_REESE, "R.......R.......");
    pads(p);
    melody(p, 3, S_KEYS, lead_c);
}

// Order 16, the blocks: from a soft kick alone the snares double every bar,
// the pads swell, the chip rises and the riser leads into the climax.
static void pat_climb(int p) {
    levels(28, 28, 64, 28);
    drums(p, 0, "k.......k.......");
    drums(p, 16, "k...a...k...a...");
    levels(52, 52, 64, 48);
    drums(p, 32, "K.b.K.b.K.b.K.b.");
    levels(64, 60, 64, 48);
    drums(p, 48, "rrrrrrrrqqqqqqqq");
    bassbar(p, 0, S_BASS, "R.......R.......");
    bassbar(p, 1, S_BASS, "R...R...R...R...");
    bassbar(p, 2, S_BASS, "R~R~R~R~R~R~ROR~");
    bassbar(p, 3, S_BASS, "ROROROROROROROR.");
    fx(p, 63, 1, PORTUP, 6);
    for (int bar = 0; bar < 4; bar++) {
        pad(p, bar * 16, prog[p][bar], VOL, 6 + 6 * bar);
        for (int r = bar * 16 + 1; r < bar * 16 + 16; r++) fx(p, r, 2, EXT, FINEVUP | 1);
    }
    chiparp(p, 16, "a-------a-------", 1);
    hit(p, 32, 3, S_RISER);
}

// Order 17, the climax: the hook over full drums with the hits of rows
// 1 to 3 and 32 to 36.
static void pat_climax(int p) {
    levels(56, 52, 44, 64);
    drums(p, 0, "KSSSK.h.K.hKS.h.");
    drums(p, 16, "K.h.S.h.K.hKS.hh");
    drums(p, 32, "CCCCCoh.K.hKS.h.");
    drums(p, 48, "K.h.S.h.K.h.S.hh");
    bassline(p, S_BASS, bass_main);
    stabs(p, 0, "AAAA");
    pad(p, 4, AM);
    pad(p, 16, FM);
    stabs(p, 32, "AAAAA");
    pad(p, 38, CM);
    pad(p, 48, GM);
    hit(p, 0, 3, S_CRASH);
    hit(p, 32, 3, S_CRASH);
    melody(p, 3, S_LEAD,
           "4:A4:2 6:C5:2 8:E5:4 12:D5:2 14:C5:2 16:C5:4 20:A4:2 22:C5:2 24:F5:6 30:E5:2 "
           "40:A5:6 46:G5:2 48:D5:4 52:E5:2 54:D5:2 56:E5:8");
}

// Order 18, the ending: a last build under the riser, the final chord at
// row 32 (the picture ends soon after), then every voice fades out so the
// song comes back to its opening from silence.
static void pat_ending(int p) {
    levels(60, 60, 52, 56);
    drums(p, 0, "K.S.K.S.K.S.K.S.KSKSKSKSrrrrqqqq");
    drums(p, 32, "I");
    bassbar(p, 0, S_BASS, "ROROROROROROROR.");
    bassbar(p, 1, S_BASS, "ROROROROROROROR.");
    nt(p, 32, 1, S_BASS, 33);
    pad(p, 0, AM);
    pad(p, 16, FM);
    pad(p, 32, AM);
    hit(p, 0, 3, S_RISER);
    hit(p, 32, 3, S_CRASH);
    // Five steps down every other row: the voices are silent near row 60.
    for (int r = 37; r < 64; r += 2)
        for (int c = 1; c < 4; c++) fx_free(p, r, c, VSLIDE, 0x01);
}

int song_compose() {
    score_ok = 1;
    for (int p = 0; p < song_pattern_count; p++)
        for (int r = 0; r < 64; r++)
            for (int c = 0; c < 4; c++) song_cells[p][r][c] = song_cell{0, 84, 0, 0};
    pat_intro_a(0);
    pat_intro_b(1);
    pat_build_a(2);
    pat_build_b(3);
    pat_main_a(4);
    pat_main_a2(5);
    pat_main_b(6);
    pat_main_b2(7);
    pat_break_a(8);
    pat_break_b(9);
    pat_stutter_a(10);
    pat_stutter_b(11);
    pat_drive_a(12);
    pat_drive_b(13);
    pat_drive_c(14);
    pat_climb(15);
    pat_climax(16);
    pat_ending(17);
    levels(64, 64, 64, 64);
    // The third driving pattern plays twice; the order list is otherwise
    // the patterns in turn.
    static const uint8_t order[song_length] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 16, 17};
    for (int i = 0; i < 128; i++) song_order[i] = i < song_length ? order[i] : 0;
    return score_ok;
}
