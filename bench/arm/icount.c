/* icount: a qemu TCG plugin that counts the guest instructions a program
 * executes between two marker functions of its own.
 *
 *   qemu-arm -d plugin -D LOG -plugin icount.so,begin=0xADDR,end=0xADDR PROGRAM
 *
 * (bench/arm/count.sh finds the addresses.) Each time the guest enters the
 * function at begin, counting starts after that function's own block; each
 * time it enters the function at end, the instructions since are written as
 * one line "icount: N COUNT", N counting the intervals from 1. The count of
 * an empty interval is 1: the call of the end marker. At exit the line
 * "icount: total COUNT" gives every instruction the program executed.
 *
 * qemu translates straight-line blocks that end at every branch, so adding a
 * block's instruction count when the block is entered counts exactly; an
 * instruction whose condition fails is counted, as it takes its cycle on the
 * core too. The counter is not atomic: single-threaded guests only.
 * The plugin API's declarations are in bench/arm/plugin.h. */
#include "plugin.h"
#include <inttypes.h>

PLUGIN_EXPORT int qemu_plugin_version = 1;

static uint64_t begin_addr, end_addr;
static uint64_t total;       /* instructions of every block entered */
static uint64_t mark;        /* total when the open interval began */
static uint64_t begin_block; /* instructions of the begin marker's block */
static uint64_t intervals;
static bool open_interval;

static void on_begin(unsigned int vcpu, void *userdata) {
    (void)vcpu;
    (void)userdata;
    /* Runs before the marker block's own count is added: skip it. */
    mark = total + begin_block;
    open_interval = true;
}

static void on_end(unsigned int vcpu, void *userdata) {
    (void)vcpu;
    (void)userdata;
    if (!open_interval) return;
    open_interval = false;
    char line[80];
    snprintf(line, sizeof line, "icount: %" PRIu64 " %" PRIu64 "\n", ++intervals, total - mark);
    qemu_plugin_outs(line);
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    const uint64_t pc = qemu_plugin_tb_vaddr(tb);
    const size_t n = qemu_plugin_tb_n_insns(tb);
    if (pc == begin_addr) {
        begin_block = n;
        qemu_plugin_register_vcpu_tb_exec_cb(tb, on_begin, QEMU_PLUGIN_CB_NO_REGS, NULL);
    }
    if (pc == end_addr) qemu_plugin_register_vcpu_tb_exec_cb(tb, on_end, QEMU_PLUGIN_CB_NO_REGS, NULL);
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &total, n);
}

static void on_atexit(qemu_plugin_id_t id, void *userdata) {
    (void)id;
    (void)userdata;
    char line[64];
    snprintf(line, sizeof line, "icount: total %" PRIu64 "\n", total);
    qemu_plugin_outs(line);
}

PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info, int argc, char **argv) {
    (void)info;
    if (plugin_args("icount", "begin=ADDRESS,end=ADDRESS", argc, argv, NULL, &begin_addr, &end_addr) < 0) return -1;
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_atexit, NULL);
    return 0;
}
