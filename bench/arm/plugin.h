/* What the qemu plugins of bench/arm share: the few declarations of qemu's
 * plugin API of version 1 they use, and the parsing of their marker
 * addresses. Debian's qemu 7.2 loads plugins of that version but ships no
 * header, so the declarations are written out here as qemu-plugin.h has
 * them. */
#pragma once
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
typedef struct qemu_info_t qemu_info_t; /* only passed through */
typedef uint32_t qemu_plugin_meminfo_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
enum qemu_plugin_mem_rw { QEMU_PLUGIN_MEM_R = 1, QEMU_PLUGIN_MEM_W, QEMU_PLUGIN_MEM_RW };
typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void *userdata);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);
typedef void (*qemu_plugin_vcpu_mem_cb_t)(unsigned int vcpu_index, qemu_plugin_meminfo_t info, uint64_t vaddr,
                                          void *userdata);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *userdata);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *tb, enum qemu_plugin_op op, void *ptr,
                                              uint64_t imm);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
struct qemu_plugin_insn *qemu_plugin_tb_get_insn(const struct qemu_plugin_tb *tb, size_t idx);
const void *qemu_plugin_insn_data(const struct qemu_plugin_insn *insn);
size_t qemu_plugin_insn_size(const struct qemu_plugin_insn *insn);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn *insn);
void qemu_plugin_register_vcpu_insn_exec_cb(struct qemu_plugin_insn *insn, qemu_plugin_vcpu_udata_cb_t cb,
                                            enum qemu_plugin_cb_flags flags, void *userdata);
void qemu_plugin_register_vcpu_mem_cb(struct qemu_plugin_insn *insn, qemu_plugin_vcpu_mem_cb_t cb,
                                      enum qemu_plugin_cb_flags flags, enum qemu_plugin_mem_rw rw, void *userdata);
bool qemu_plugin_mem_is_store(qemu_plugin_meminfo_t info);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);
void qemu_plugin_outs(const char *string);

#define PLUGIN_EXPORT __attribute__((visibility("default")))

/* "NAME=ADDRESS" into *addr; 0 when the argument is another one, -1 (after
 * a message naming the plugin) when the address is bad. */
static inline int plugin_address_arg(const char *plugin, const char *arg, const char *name, uint64_t *addr) {
    const size_t len = strlen(name);
    if (strncmp(arg, name, len) != 0 || arg[len] != '=') return 0;
    char *end;
    *addr = strtoull(arg + len + 1, &end, 0);
    if (arg[len + 1] == '\0' || *end != '\0' || *addr == 0) {
        fprintf(stderr, "%s: bad address in %s\n", plugin, arg);
        return -1;
    }
    return 1;
}

/* The plugin's arguments: begin=ADDRESS and end=ADDRESS, the markers
 * around what is measured, into *begin and *end; any other argument goes
 * to extra (NULL: there is none), which returns 1 when it took it, 0 when
 * it is not its own and -1 when it is bad (after saying why). -1 after a
 * message naming the plugin, and want, the arguments it takes, when an
 * argument is unknown or bad or the markers are missing or the same. */
static inline int plugin_args(const char *plugin, const char *want, int argc, char **argv,
                              int (*extra)(const char *arg), uint64_t *begin, uint64_t *end) {
    for (int i = 0; i < argc; i++) {
        int r = plugin_address_arg(plugin, argv[i], "begin", begin);
        if (r == 0) r = plugin_address_arg(plugin, argv[i], "end", end);
        if (r == 0 && extra) r = extra(argv[i]);
        if (r < 0) return -1;
        if (r == 0) {
            fprintf(stderr, "%s: unknown argument %s (want %s)\n", plugin, argv[i], want);
            return -1;
        }
    }
    if (*begin == 0 || *end == 0 || *begin == *end) {
        fprintf(stderr, "%s: give two different marker addresses, begin= and end=\n", plugin);
        return -1;
    }
    return 0;
}
