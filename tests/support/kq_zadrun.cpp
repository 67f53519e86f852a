/*
 * Runs the labels of all loaded classes for a bounded number of steps, and disassembles their
 * instructions. For the run, the handler of each instruction is swapped for kq_zadrun_step, which
 * counts, skips what reaches memory and passes the rest on to the saved handler; the originals go
 * back afterwards. The instruction arrays must stay in place in between, since saved handlers are
 * found by address.
 */
#include "tests/support/kq_zadrun.h"

#include <unordered_map>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

namespace {

int kq_zadrun_left;
struct kq_tzadrunhandler {
    kq_tgelexec exec;
    int32_t dispatch;
};
std::unordered_map<const kq_tgelinstruction*, kq_tzadrunhandler> kq_zadrun_handlers;

bool kq_zadrun_reachesmemory(const kq_tgelinstruction* instruction)
{
    // By the order of the opcodes, 48 is peekint8 and 71 is pokevoid, with the other peeks and
    // pokes between them.
    constexpr int firstpeek = 48, lastpoke = 71;
    if (instruction->opcode >= firstpeek && instruction->opcode <= lastpoke) return true;
    for (int j = 0; j < instruction->nbparam; j++)
        if (kq_zad_hasfield(instruction->param + j)) return true;
    return false;
}

// The handler every instruction runs through while the classes run: it counts the budget down
// and stops the run once it is spent.
int kq_zadrun_step(kq_tgelinstruction* instruction)
{
    // A budget of 3 lets three instructions through and stops at the fourth.
    if (--kq_zadrun_left < 0) return -1;
    if (kq_zadrun_reachesmemory(instruction)) return kq_zad_advance();
    return kq_zadrun_handlers.at(instruction).exec(instruction);
}

void kq_zadrun_wrap()
{
    for (int c = 0; c < kq_zad_getnbclass(); c++) {
        kq_tgel* gel = kq_zad_getindexedclass(c);
        for (int i = 0; i < gel->nbinstruction; i++) {
            kq_tgelinstruction* instruction = gel->instruction + i;
            kq_zadrun_handlers[instruction] = {instruction->exec, instruction->dispatch};
            instruction->exec = kq_zadrun_step;
            instruction->dispatch = KQ_GELDISPATCH_EXEC;
        }
    }
}

void kq_zadrun_unwrap()
{
    for (const auto& [instruction, handler] : kq_zadrun_handlers) {
        auto* restored = const_cast<kq_tgelinstruction*>(instruction);
        restored->exec = handler.exec;
        restored->dispatch = handler.dispatch;
    }
    kq_zadrun_handlers.clear();
}

void kq_zadrun_ignore(const char*, void*) {}

} // namespace

int kq_zadrun_labels(int budget)
{
    kq_zadrun_wrap();
    int runs = 0;
    for (int c = 0; c < kq_zad_getnbclass(); c++) {
        kq_tgel* gel = kq_zad_getindexedclass(c);
        for (int l = 0; l < gel->nblabel; l++) {
            int index = gel->label[l].index;
            // Refilled for each label, so an endless loop under one does not use up the steps of
            // the next.
            kq_zadrun_left = budget;
            kq_zad_execute(gel, index, 0, 0.0f, 0);
            // A label behind the last instruction is executed as well but not counted.
            runs += index >= 0 && index < gel->nbinstruction;
        }
    }
    kq_zadrun_unwrap();
    return runs;
}

int kq_zadrun_list()
{
    int listed = 0;
    char address[KQ_GEL_TEXTSIZE], instruction[KQ_GEL_TEXTSIZE], operands[KQ_GEL_TEXTSIZE], source[KQ_GEL_TEXTSIZE];
    for (int c = 0; c < kq_zad_getnbclass(); c++) {
        kq_tgel* gel = kq_zad_getindexedclass(c);
        kq_zad_listclass(gel, kq_zadrun_ignore, nullptr);
        // The texts are thrown away; only instructions for which kq_zad_disassemble returns 0
        // count.
        for (int i = 0; i < gel->nbinstruction; i++)
            listed += kq_zad_disassemble(gel, i, address, instruction, operands, source) == 0;
    }
    return listed;
}
