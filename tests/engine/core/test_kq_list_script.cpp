/*
 * Runs the list functions from a small script. The tests place node addresses in the script's
 * variables, run a label and read main::head back, which shows whether a changed head reaches the
 * script. load has to come before set, because set looks up variables the script declares.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/kq_list.h"
#include "tests/support/kq_zad_test.h"
#include "tests/support/kq_printed.h"

namespace {

class KqListScript : public KqZadTest {
protected:
    kq_tgel* load()
    {
        kq_tgel* gel = kq_zadasm_load(R"(class main
dim head,void
dim anchor,void
dim node,void
label push
  callcfunction kq_list_add,head,node
  ret
label before
  callcfunction kq_list_addlast,head,anchor,node
  ret
label first
  callcfunction kq_list_getnext,node
  ret
)");
        kq_list_ginstall(gel);
        return gel;
    }
    static void set(const char* name, void* value)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(value);
    }
    kq_tlist nodes[3] = {};
};

TEST_F(KqListScript, AddOnANullVariableStartsAListAndWritesTheHeadBack)
{
    kq_tgel* gel = load();
    set("main::node", &nodes[0]);
    run(gel, "push");
    EXPECT_EQ(voidof("main::head"), reinterpret_cast<kq_ptrint>(&nodes[0]));
    set("main::node", &nodes[1]);
    // Node 1 goes in front of node 0, so the variable has to change from one non-null head to
    // another.
    run(gel, "push");
    EXPECT_EQ(voidof("main::head"), reinterpret_cast<kq_ptrint>(&nodes[1]));
    EXPECT_EQ(nodes[1].next, &nodes[0]);

    set("main::anchor", &nodes[1]);
    set("main::node", &nodes[2]);
    // The anchor is the current head, so inserting before it must move the head to node 2.
    run(gel, "before");
    EXPECT_EQ(voidof("main::head"), reinterpret_cast<kq_ptrint>(&nodes[2]));
    EXPECT_EQ(nodes[2].next, &nodes[1]);
}

TEST_F(KqListScript, NullArgumentsAreReported)
{
    kq_tgel* gel = load();
    const std::string printed = kq_printed([&] {
        // No variable has been set, so both labels pass a null node and each run should add one
        // report.
        run(gel, "push");
        run(gel, "first");
    });
    EXPECT_EQ(voidof("main::head"), 0);
    EXPECT_NE(printed.find("Error C file:\"kq_list\""), std::string::npos) << printed;
    size_t reports = 0;
    for (size_t at = printed.find("Zad execution error"); at != std::string::npos;
         at = printed.find("Zad execution error", at + 1)) {
        reports++;
    }
    EXPECT_EQ(reports, 2u);
}

}  // namespace
