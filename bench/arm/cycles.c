/* cycles: a qemu TCG plugin that estimates the core cycles an ARM9TDMI core
 * with the caches and write buffer of an ARM920T spends between two marker
 * functions of the program (the marks of bench/arm/icount.c).
 *
 *   qemu-arm -d plugin -D LOG -plugin cycles.so,begin=0xADDR,end=0xADDR[,mem=FILL/DRAIN[:FILL/DRAIN...]] PROGRAM
 *
 * Each interval gives one line "icount: N INSNS DREADMISS DWRITEMISS IMISS
 * CASTOUTS CYCLES..." with one CYCLES per memory setting (default
 * mem=30/9:40/15), in that order; at exit "icount: total ..." the same for the
 * whole run. bench/arm/count.sh names the lines.
 *
 * The model, per executed instruction:
 * - The core: one cycle per instruction, a register-specified shift one more;
 *   a taken branch (B, BL, BX, or an instruction that writes the pc) two more,
 *   a load into the pc four more; LDM and STM one cycle a register (at least
 *   two); MUL and MLA 2 to 4 cycles by the significant bytes of the Rs operand
 *   (early termination: 2 when its top 24 bits are all equal, 3 for the top
 *   16, else 4), long multiplies one more; SWP two. qemu's plugin API of
 *   version 1 cannot read registers, so an operand's size is known from what
 *   last wrote the register (a byte load: 8 bits, a halfword load: 16, a move
 *   or mask of an immediate: its value) and taken as 32 bits otherwise, an
 *   upper bound. An instruction whose condition fails takes one cycle; a load
 *   or store is seen to fail by making no access, a branch by the flow, other
 *   instructions are taken as executed.
 * - Interlocks: a register loaded by LDR (or the last register of an LDM) is
 *   ready a cycle after the load ends, so an instruction that reads it right
 *   away waits one cycle; a byte or halfword load is ready two cycles after,
 *   so the next instruction waits two and the one after that one. Every
 *   register an instruction reads counts, the stored register of STR too.
 * - The data cache: 16 KB, 64-way, 32-byte lines, so 8 sets of 64 lines
 *   (the ARM920T's 8 segments, picked by address bits 7..5), round-robin
 *   replacement in each set, write-back, allocating on reads only. A read miss
 *   stalls the core for a line fill of FILL cycles, after the memory bus has
 *   finished what it is doing (the write buffer drains first). A store that
 *   hits marks the line dirty; evicting a dirty line queues a cast-out of the
 *   line on the bus, DRAIN + 7 WORD cycles, after the fill. A store that misses
 *   goes to the write buffer.
 * - The write buffer: 4 entries of up to 4 words of one 16-byte block; a
 *   store joins the newest entry while that entry is in the buffer and has
 *   room, otherwise takes a new one, and waits when all 4 are full. An entry
 *   drains on the bus in DRAIN cycles, WORD more for each further word, where
 *   WORD = (FILL - DRAIN) / 7: a fill is one access followed by 7 more words.
 * - The instruction cache, the same as the data cache but never written: a
 *   fetch from a line not in it stalls for a fill like a data read miss.
 * Not modelled: the MMU's table walks, the bus's refresh cycles, the memory's
 * open rows, Thumb code (taken as one cycle an instruction).
 * The plugin API's declarations are in bench/arm/plugin.h. */
#include "plugin.h"
#include <inttypes.h>

PLUGIN_EXPORT int qemu_plugin_version = 1;

/* What an instruction is, decoded once at translation. */
enum kind { K_OTHER, K_LOAD, K_STORE, K_LDM, K_STM, K_MUL, K_MULL, K_BRANCH, K_SWP };
enum mark { M_NONE, M_BEGIN_LAST, M_END_FIRST };
enum { NO_REG = 0xff, PC = 15 };

struct insn {
    uint32_t pc;
    uint8_t size;
    uint8_t kind;
    uint8_t base;       /* cycles when executed, before the count of LDM/STM */
    uint8_t load_late;  /* LDR: 1, byte or halfword loads: 2 */
    uint8_t dest;       /* the register written (the load's for loads), or NO_REG */
    uint8_t dest_width; /* significant bytes a write leaves in dest: 1, 2, or 4 */
    uint8_t rs;         /* a multiply's Rs */
    uint8_t mark;
    uint16_t reads; /* registers read in the execute stage */
    uint16_t list;  /* LDM's registers */
};

/* The caches: sets of ways, round robin. */
enum { LINE_SHIFT = 5, SETS = 8, WAYS = 64 };
struct cache {
    uint32_t tag[SETS][WAYS]; /* line address + 1; 0 = empty */
    uint8_t dirty[SETS][WAYS];
    uint8_t next[SETS];
};
static struct cache dcache, icache;

/* Looks the line of addr up; on a miss with allocate, fills it and says
 * through *castout whether a dirty line left. Returns the way, or -1 on a
 * miss. */
static int cache_find(struct cache *c, uint32_t line, int *set_out) {
    const int set = line & (SETS - 1);
    *set_out = set;
    const uint32_t key = line + 1;
    for (int w = 0; w < WAYS; w++)
        if (c->tag[set][w] == key) return w;
    return -1;
}

static bool cache_fill(struct cache *c, int set, uint32_t line) {
    const int w = c->next[set];
    c->next[set] = (uint8_t)((w + 1) % WAYS);
    const bool castout = c->tag[set][w] != 0 && c->dirty[set][w];
    c->tag[set][w] = line + 1;
    c->dirty[set][w] = 0;
    return castout;
}

/* One memory setting's timing. */
enum { MAX_SETTINGS = 4, WB_ENTRIES = 4, WB_WORDS = 4 };
struct wb_entry {
    uint64_t end;   /* cycle its drain ends */
    uint32_t block; /* address >> 4 */
    uint8_t words;
};
struct timing {
    uint64_t fill, drain, word;
    uint64_t now;      /* cycle the current instruction started executing */
    uint64_t stall;    /* memory stall cycles of the current instruction */
    uint64_t bus_free; /* cycle the memory bus is next free */
    uint64_t ready[16];
    uint64_t read_stalls, write_stalls; /* cycles waiting on reads (fetches too) and on the write buffer */
    struct wb_entry wb[WB_ENTRIES];
    int wb_head, wb_count; /* oldest entry, entries not known drained */
};
static struct timing settings[MAX_SETTINGS];
static int nsettings;

/* The current instruction and what it did so far. */
static const struct insn *current;
static int accesses; /* memory accesses of the current instruction */
static uint8_t width[16];
static uint64_t insns, dread_miss, dwrite_miss, imiss, castouts;
static uint32_t last_iline = 0xffffffffu;

/* The interval. */
static uint64_t begin_addr, end_addr;
static bool open_interval;
static uint64_t intervals;
static uint64_t mark_insns, mark_dr, mark_dw, mark_i, mark_co, mark_cycles[3 * MAX_SETTINGS];

/* Per setting: cycles, read stalls and write stalls so far. */
static void timing_values(uint64_t *v) {
    for (int s = 0; s < nsettings; s++) {
        v[3 * s] = settings[s].now;
        v[3 * s + 1] = settings[s].read_stalls;
        v[3 * s + 2] = settings[s].write_stalls;
    }
}

static uint64_t umax(uint64_t a, uint64_t b) { return a > b ? a : b; }

/* A read from memory of one line, for every setting: waits for the bus, then
 * fills; a cast-out follows on the bus. */
static void line_read(uint64_t at_offset, bool castout) {
    for (int s = 0; s < nsettings; s++) {
        struct timing *t = &settings[s];
        const uint64_t at = t->now + t->stall + at_offset;
        const uint64_t start = umax(at, t->bus_free);
        t->stall += start - at + t->fill;
        t->read_stalls += start - at + t->fill;
        t->bus_free = start + t->fill + (castout ? t->drain + 7 * t->word : 0);
    }
}

static void store_buffered(uint64_t at_offset, uint32_t addr) {
    const uint32_t block = addr >> 4;
    for (int s = 0; s < nsettings; s++) {
        struct timing *t = &settings[s];
        const uint64_t at = t->now + t->stall + at_offset;
        while (t->wb_count > 0 && t->wb[t->wb_head].end <= at) {
            t->wb_head = (t->wb_head + 1) % WB_ENTRIES;
            t->wb_count--;
        }
        if (t->wb_count > 0) {
            struct wb_entry *last = &t->wb[(t->wb_head + t->wb_count - 1) % WB_ENTRIES];
            if (last->block == block && last->words < WB_WORDS) {
                last->words++;
                last->end += t->word;
                t->bus_free = umax(t->bus_free, last->end);
                continue;
            }
        }
        uint64_t when = at;
        if (t->wb_count == WB_ENTRIES) {
            when = t->wb[t->wb_head].end;
            t->stall += when - at;
            t->write_stalls += when - at;
            t->wb_head = (t->wb_head + 1) % WB_ENTRIES;
            t->wb_count--;
        }
        struct wb_entry *e = &t->wb[(t->wb_head + t->wb_count) % WB_ENTRIES];
        e->block = block;
        e->words = 1;
        e->end = umax(when, t->bus_free) + t->drain;
        t->bus_free = e->end;
        t->wb_count++;
    }
}

static void on_mem(unsigned int vcpu, qemu_plugin_meminfo_t info, uint64_t vaddr, void *userdata) {
    (void)vcpu;
    (void)userdata;
    const uint32_t addr = (uint32_t)vaddr;
    const uint32_t line = addr >> LINE_SHIFT;
    const uint64_t offset = (uint64_t)accesses++;
    int set;
    const int way = cache_find(&dcache, line, &set);
    if (qemu_plugin_mem_is_store(info)) {
        if (way >= 0) {
            dcache.dirty[set][way] = 1;
        } else {
            dwrite_miss++;
            store_buffered(offset, addr);
        }
    } else if (way < 0) {
        dread_miss++;
        const bool castout = cache_fill(&dcache, set, line);
        if (castout) castouts++;
        line_read(offset, castout);
    }
}

/* Significant bytes of an immediate: 1 when its top 24 bits are all equal. */
static uint8_t imm_width(uint32_t v) {
    const int32_t s = (int32_t)v;
    return s >= -128 && s < 128 ? 1 : s >= -32768 && s < 32768 ? 2 : 4;
}

/* Finishes the instruction before `next` (which may be null at exit). */
static void finish(const struct insn *next) {
    const struct insn *in = current;
    if (!in) return;
    current = NULL;
    insns++;
    const bool flowed = next && next->pc != in->pc + in->size;
    bool executed = true;
    uint64_t cycles = in->base;
    switch (in->kind) {
        case K_LOAD:
        case K_STORE:
        case K_SWP:
            executed = accesses > 0;
            break;
        case K_LDM:
        case K_STM:
            executed = accesses > 0;
            cycles = accesses < 2 ? 2 : (uint64_t)accesses;
            break;
        case K_MUL:
        case K_MULL: {
            const uint8_t w = width[in->rs];
            cycles = (w == 1 ? 2 : w == 2 ? 3 : 4) + (in->kind == K_MULL ? 1 : 0);
            break;
        }
        case K_BRANCH:
            executed = flowed;
            break;
        default:
            break;
    }
    if (!executed) cycles = 1;
    if (executed && flowed) cycles += (in->kind == K_LOAD || in->kind == K_LDM) ? 4 : 2;
    for (int s = 0; s < nsettings; s++) {
        struct timing *t = &settings[s];
        t->now += cycles + t->stall;
        t->stall = 0;
        if (!executed) continue;
        if (in->kind == K_LOAD && in->dest != NO_REG) t->ready[in->dest] = t->now + in->load_late;
        if (in->kind == K_LDM) {
            int k = 0;
            const int n = __builtin_popcount(in->list);
            for (int r = 0; r < 16; r++)
                if (in->list & (1u << r)) t->ready[r] = t->now + 1 - (uint64_t)(n - 1 - k++);
        }
    }
    if (executed) {
        if (in->kind == K_LDM) {
            for (int r = 0; r < 16; r++)
                if (in->list & (1u << r)) width[r] = 4;
        } else if (in->dest != NO_REG) {
            width[in->dest] = in->dest_width;
        }
    }
    accesses = 0;
    if (in->mark == M_BEGIN_LAST) {
        open_interval = true;
        mark_insns = insns;
        mark_dr = dread_miss;
        mark_dw = dwrite_miss;
        mark_i = imiss;
        mark_co = castouts;
        timing_values(mark_cycles);
    }
}

static void report(const char *name, uint64_t n, uint64_t dr, uint64_t dw, uint64_t im, uint64_t co,
                   const uint64_t *cycles) {
    char line[256];
    int len = snprintf(line, sizeof line, "icount: %s %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64, name,
                       n, dr, dw, im, co);
    for (int s = 0; s < 3 * nsettings && len < (int)sizeof line; s++)
        len += snprintf(line + len, sizeof line - (size_t)len, " %" PRIu64, cycles[s]);
    snprintf(line + len, sizeof line - (size_t)len, "\n");
    qemu_plugin_outs(line);
}

static void on_insn(unsigned int vcpu, void *userdata) {
    (void)vcpu;
    const struct insn *in = userdata;
    finish(in);
    if (in->mark == M_END_FIRST && open_interval) {
        open_interval = false;
        uint64_t cycles[3 * MAX_SETTINGS];
        timing_values(cycles);
        for (int s = 0; s < 3 * nsettings; s++) cycles[s] -= mark_cycles[s];
        char name[24];
        snprintf(name, sizeof name, "%" PRIu64, ++intervals);
        report(name, insns - mark_insns, dread_miss - mark_dr, dwrite_miss - mark_dw, imiss - mark_i,
               castouts - mark_co, cycles);
    }
    /* The fetch. */
    const uint32_t iline = in->pc >> LINE_SHIFT;
    if (iline != last_iline) {
        last_iline = iline;
        int set;
        if (cache_find(&icache, iline, &set) < 0) {
            imiss++;
            cache_fill(&icache, set, iline);
            line_read(0, false);
        }
    }
    /* Interlocks: wait for the registers the instruction reads. */
    for (int s = 0; s < nsettings; s++) {
        struct timing *t = &settings[s];
        uint64_t at = t->now + t->stall;
        for (uint32_t r = in->reads; r; r &= r - 1) {
            const int reg = __builtin_ctz(r);
            if (t->ready[reg] > at) at = t->ready[reg];
        }
        t->stall = at - t->now;
    }
    current = in;
    accesses = 0;
}

static uint16_t bit(uint32_t reg) { return (uint16_t)(1u << (reg & 15)); }

static uint32_t rotated_imm(uint32_t w) {
    const uint32_t v = w & 255, rot = 2 * ((w >> 8) & 15);
    return rot ? (v >> rot) | (v << (32 - rot)) : v;
}

static void decode(struct insn *in, uint32_t w) {
    in->kind = K_OTHER;
    in->base = 1;
    in->dest = NO_REG;
    in->dest_width = 4;
    in->reads = 0;
    const uint32_t rn = (w >> 16) & 15, rd = (w >> 12) & 15, rs = (w >> 8) & 15, rm = w & 15;
    const uint32_t op = (w >> 25) & 7;
    if ((w >> 28) == 15) return; /* no such instructions on ARMv4T */
    switch (op) {
        case 0:
        case 1:
            if (op == 0 && (w & 0xf0) == 0x90) {
                const uint32_t sub = (w >> 23) & 3;
                if (sub == 0) { /* MUL, MLA: Rd = rn field, Rn = rd field */
                    in->kind = K_MUL;
                    in->rs = (uint8_t)rs;
                    in->dest = (uint8_t)rn;
                    in->reads = bit(rs) | bit(rm) | ((w >> 21) & 1 ? bit(rd) : 0);
                } else if (sub == 1) { /* long multiplies */
                    in->kind = K_MULL;
                    in->rs = (uint8_t)rs;
                    in->dest = (uint8_t)rd; /* RdLo; RdHi below is left unknown */
                    in->reads = bit(rs) | bit(rm) | ((w >> 21) & 1 ? bit(rd) | bit(rn) : 0);
                } else { /* SWP */
                    in->kind = K_SWP;
                    in->base = 2;
                    in->dest = (uint8_t)rd;
                    in->load_late = (w >> 22) & 1 ? 2 : 1;
                    in->reads = bit(rn) | bit(rm);
                }
                return;
            }
            if (op == 0 && (w & 0x90) == 0x90) { /* halfword and signed byte transfers */
                const bool load = (w >> 20) & 1;
                in->kind = load ? K_LOAD : K_STORE;
                in->reads = bit(rn) | ((w >> 22) & 1 ? 0 : bit(rm)) | (load ? 0 : bit(rd));
                if (load) {
                    in->dest = (uint8_t)rd;
                    in->load_late = 2;
                    in->dest_width = (w & 0x60) == 0x40 ? 1 : 2; /* LDRSB : LDRH, LDRSH */
                }
                return;
            }
            if ((w & 0x0ffffff0) == 0x012fff10) { /* BX */
                in->kind = K_BRANCH;
                in->reads = bit(rm);
                return;
            }
            if (((w >> 23) & 3) == 2 && !((w >> 20) & 1)) { /* MRS, MSR */
                in->dest = (w >> 21) & 1 ? NO_REG : (uint8_t)rd;
                in->reads = op == 0 && ((w >> 21) & 1) ? bit(rm) : 0;
                return;
            }
            {
                const uint32_t opcode = (w >> 21) & 15;
                const bool no_rn = opcode == 13 || opcode == 15; /* MOV, MVN */
                const bool no_rd = opcode >= 8 && opcode <= 11;  /* TST, TEQ, CMP, CMN */
                in->reads = no_rn ? 0 : bit(rn);
                if (op == 0) {
                    in->reads |= bit(rm);
                    if ((w >> 4) & 1) {
                        in->reads |= bit(rs);
                        in->base = 2;
                    }
                }
                if (!no_rd) {
                    in->dest = (uint8_t)rd;
                    if (rd == PC) in->kind = K_BRANCH, in->dest = NO_REG;
                    if (op == 1 && opcode == 13) in->dest_width = imm_width(rotated_imm(w));
                    if (op == 1 && opcode == 15) in->dest_width = imm_width(~rotated_imm(w));
                    if (op == 1 && opcode == 0) in->dest_width = imm_width(rotated_imm(w) & 0x7fffffffu);
                    if (op == 0 && opcode == 13 && !((w >> 4) & 1) && ((w >> 5) & 3) == 1) { /* LSR #n */
                        const uint32_t n = (w >> 7) & 31;
                        in->dest_width = n >= 25 || n == 0 ? 1 : n >= 17 ? 2 : 4;
                    }
                }
            }
            return;
        case 2:
        case 3: {
            if (op == 3 && (w >> 4) & 1) return; /* undefined */
            const bool load = (w >> 20) & 1;
            in->kind = load ? K_LOAD : K_STORE;
            in->reads = bit(rn) | (op == 3 ? bit(rm) : 0) | (load ? 0 : bit(rd));
            if (load) {
                in->dest = (uint8_t)rd;
                const bool byte = (w >> 22) & 1;
                in->load_late = byte ? 2 : 1;
                in->dest_width = byte ? 1 : 4;
                if (rd == PC) in->dest = NO_REG;
            }
            return;
        }
        case 4: {
            const bool load = (w >> 20) & 1;
            in->kind = load ? K_LDM : K_STM;
            in->reads = bit(rn);
            in->list = (uint16_t)(w & (load ? 0x7fff : 0xffff));
            if (!load && in->list) in->reads |= (uint16_t)(in->list & -in->list); /* the first stored */
            return;
        }
        case 5:
            in->kind = K_BRANCH;
            if ((w >> 24) & 1) in->dest = 14, in->dest_width = 4;
            return;
        default:
            return; /* coprocessor, SWI */
    }
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    const size_t n = qemu_plugin_tb_n_insns(tb);
    for (size_t i = 0; i < n; i++) {
        struct qemu_plugin_insn *qi = qemu_plugin_tb_get_insn(tb, i);
        struct insn *in = calloc(1, sizeof *in);
        if (!in) abort();
        in->pc = (uint32_t)qemu_plugin_insn_vaddr(qi);
        in->size = (uint8_t)qemu_plugin_insn_size(qi);
        if (in->size == 4) {
            uint32_t w;
            memcpy(&w, qemu_plugin_insn_data(qi), 4);
            decode(in, w);
        } else {
            in->base = 1;
            in->dest = NO_REG;
        }
        if (in->pc == end_addr) in->mark = M_END_FIRST;
        if (qemu_plugin_insn_vaddr(qemu_plugin_tb_get_insn(tb, 0)) == begin_addr && i == n - 1) in->mark = M_BEGIN_LAST;
        qemu_plugin_register_vcpu_insn_exec_cb(qi, on_insn, QEMU_PLUGIN_CB_NO_REGS, in);
        if (in->kind == K_LOAD || in->kind == K_STORE || in->kind == K_LDM || in->kind == K_STM || in->kind == K_SWP)
            qemu_plugin_register_vcpu_mem_cb(qi, on_mem, QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_MEM_RW, NULL);
    }
}

static void on_atexit(qemu_plugin_id_t id, void *userdata) {
    (void)id;
    (void)userdata;
    finish(NULL);
    uint64_t cycles[3 * MAX_SETTINGS];
    timing_values(cycles);
    report("total", insns, dread_miss, dwrite_miss, imiss, castouts, cycles);
}

/* "mem=FILL/DRAIN[:FILL/DRAIN...]"; 0 when the argument is another one. */
static int mem_arg(const char *arg) {
    if (strncmp(arg, "mem=", 4) != 0) return 0;
    const char *p = arg + 4;
    nsettings = 0;
    for (;;) {
        char *end;
        const unsigned long fill = strtoul(p, &end, 10);
        if (end == p || *end != '/') break;
        p = end + 1;
        const unsigned long drain = strtoul(p, &end, 10);
        if (end == p || fill < 1 || fill > 1000 || drain < 1 || drain > fill || nsettings == MAX_SETTINGS) break;
        settings[nsettings].fill = fill;
        settings[nsettings].drain = drain;
        settings[nsettings].word = (fill - drain) / 7;
        nsettings++;
        if (*end == '\0') return 1;
        if (*end != ':') break;
        p = end + 1;
    }
    fprintf(stderr,
            "cycles: bad memory settings in %s (want mem=FILL/DRAIN[:FILL/DRAIN...], drain <= fill, at most %d)\n", arg,
            MAX_SETTINGS);
    return -1;
}

PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info, int argc, char **argv) {
    (void)info;
    if (mem_arg("mem=30/9:40/15") < 0) return -1;
    if (plugin_args("cycles", "begin=ADDRESS,end=ADDRESS[,mem=...]", argc, argv, mem_arg, &begin_addr, &end_addr) < 0)
        return -1;
    for (int i = 0; i < 16; i++) width[i] = 4;
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_atexit, NULL);
    return 0;
}
