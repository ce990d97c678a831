// The period table and the waveforms.
#include "music/periods.h"
#include <gtest/gtest.h>

// A row holds 85 entries: seven octaves of twelve notes and one last entry that repeats the note
// before it, so entries 83 and 84 are both 28 here. The whole row is spelled out because the other
// tests only sample entries or compare rows with each other.
TEST(PeriodTable, RowZeroIsTheFullFinetuneZeroScale) {
    const int row0[85] = {3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616, 1524,
                          1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,  856,  808,  762,  720,  678,  640,
                          604,  570,  538,  508,  480,  453,  428,  404,  381,  360,  339,  320,  302,  285,  269,
                          254,  240,  226,  214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120,  113,
                          107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,   56,   53,   50,   47,
                          45,   42,   40,   37,   35,   33,   31,   30,   28,   28};
    for (int n = 0; n < 85; n++) EXPECT_EQ(pt_period(0, n), row0[n]) << "entry " << n;
}

TEST(PeriodTable, SelectedEntriesOfEveryRow) {
    // These are the first notes of octaves 0 to 4 and 6, plus the last notes of octaves 4 and 6
    // (59 and 83). Rows 0 to 7 fall from 3424 to 3256 at entry 0, then row 8 jumps up to 3628,
    // because rows 8 to 15 hold the negative finetunes.
    const int entries[8] = {0, 12, 24, 36, 48, 59, 72, 83};
    const int want[16][8] = {
        {3424, 1712, 856, 428, 214, 113, 53, 28}, {3400, 1700, 850, 425, 213, 113, 53, 28},
        {3376, 1688, 844, 422, 211, 112, 53, 28}, {3352, 1676, 838, 419, 209, 111, 52, 27},
        {3328, 1664, 832, 416, 208, 110, 52, 27}, {3304, 1652, 826, 413, 206, 109, 51, 27},
        {3280, 1640, 820, 410, 205, 109, 51, 27}, {3256, 1628, 814, 407, 204, 108, 51, 27},
        {3628, 1814, 907, 453, 226, 120, 56, 30}, {3600, 1800, 900, 450, 225, 119, 56, 30},
        {3576, 1788, 894, 447, 223, 118, 56, 29}, {3548, 1774, 887, 444, 222, 118, 56, 29},
        {3524, 1762, 881, 441, 220, 117, 55, 29}, {3500, 1750, 875, 437, 219, 116, 55, 29},
        {3472, 1736, 868, 434, 217, 115, 54, 28}, {3448, 1724, 862, 431, 216, 114, 54, 28},
    };
    for (int r = 0; r < 16; r++)
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(pt_period(r, entries[k]), want[r][k]) << "row " << r << " entry " << entries[k];
}

// Outside the three ProTracker octaves every row repeats them as octave
// multiples: four and two times below, halved and quartered (rounded down)
// above, apart from five top-octave entries that sit one step higher.
TEST(PeriodTable, OuterOctavesAreMultiplesOfTheMiddleOnes) {
    // The result is a bool that is added to the quartered period as 0 or 1. Row 2 has 211 at entry
    // 48, and 211 / 4 gives 52, but the table holds 53 at entry 72.
    auto raised = [](int r, int n) {
        return (r == 2 && n == 72) || (r == 9 && n == 83) || (r == 10 && n == 72) || (r == 11 && n == 72) ||
               (r == 13 && n == 72);
    };
    for (int r = 0; r < 16; r++) {
        for (int k = 0; k < 12; k++) {
            EXPECT_EQ(pt_period(r, k), 4 * pt_period(r, 24 + k)) << r << "," << k;
            EXPECT_EQ(pt_period(r, 12 + k), 2 * pt_period(r, 24 + k)) << r << "," << k;
            EXPECT_EQ(pt_period(r, 60 + k), pt_period(r, 48 + k) / 2) << r << "," << k;
            EXPECT_EQ(pt_period(r, 72 + k), pt_period(r, 48 + k) / 4 + raised(r, 72 + k)) << r << "," << k;
        }
        EXPECT_EQ(pt_period(r, 84), pt_period(r, 83));
        // Equal neighbours are allowed, since short periods round to the same number and entry 84
        // repeats entry 83.
        for (int n = 0; n < 84; n++) EXPECT_GE(pt_period(r, n), pt_period(r, n + 1)) << r << "," << n;
    }
}

TEST(PeriodTable, ExtremesAreTheSlideLimits) {
    // Both start values lie outside the table's range, so the first entry replaces them.
    int lo = 99999, hi = 0;
    for (int i = 0; i < 16 * 85; i++) {
        lo = std::min<int>(lo, pt_periodtable[i]);
        hi = std::max<int>(hi, pt_periodtable[i]);
    }
    EXPECT_EQ(hi, pt_maxperiod);
    EXPECT_EQ(pt_period(8, 0), 3628);
    EXPECT_EQ(lo, pt_minperiod);
    for (int r = 3; r <= 7; r++) EXPECT_EQ(pt_period(r, 83), 27);
}

// Finetune rows step by an eighth of a semitone: row 8 (-8) is row 0 one
// note lower.
TEST(PeriodTable, FinetuneMinusEightIsOneSemitoneBelowRowZero) {
    // The loop starts at 25 because entry 24 breaks the rule: row 8 has 907 there, while row 0 has
    // 906 one note lower.
    for (int n = 25; n < 60; n++) EXPECT_EQ(pt_period(8, n), pt_period(0, n - 1)) << n;
}

TEST(Waveforms, FixedTables) {
    const int quarter[17] = {0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253, 255};
    for (int i = 0; i <= 16; i++) EXPECT_EQ(pt_sinetable[i], quarter[i]);
    // The second quarter mirrors the first around entry 16, so entry 17 equals entry 15 and entry
    // 31 equals entry 1.
    for (int i = 17; i < 32; i++) EXPECT_EQ(pt_sinetable[i], pt_sinetable[32 - i]);
    for (int i = 32; i < 64; i++) EXPECT_EQ(pt_sinetable[i], -pt_sinetable[i - 32]);
    EXPECT_EQ(pt_sinetable[48], -255);
    // The condition groups as (i < 16 or 32 to 47) first, which gives 0. Entries 16 to 31 are then
    // 255 and entries 48 to 63 are -256.
    for (int i = 0; i < 64; i++) EXPECT_EQ(pt_squaretable[i], i < 16 || (i >= 32 && i < 48) ? 0 : i < 32 ? 255 : -256);
    // These four checks compare addresses, not contents, and so fix which index selects which
    // waveform.
    EXPECT_EQ(pt_waveforms[0], pt_sinetable);
    EXPECT_EQ(pt_waveforms[1], pt_ramptable);
    EXPECT_EQ(pt_waveforms[2], pt_squaretable);
    EXPECT_EQ(pt_waveforms[3], pt_randtable);
}
