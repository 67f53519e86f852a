/*
 * Checks the one-per-type object made on first use, and the typed face over the engine's array.
 * Getting the object makes it if needed, peeking never does, and deleting it lets the next get
 * make a new one. Each test notes the number of used heap blocks first and expects to end on the
 * same number.
 */
#include "engine/core/kq_singleton.h"

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_xarraytemplate.h"
#include "tests/support/kq_test_fixture.h"

namespace {

int singleton_destroyed;

struct Manager : kq_singleton<Manager> {
    int untouched; // left to the zero-filled block
    int set;
    Manager() : set(7) {}
    ~Manager() override { ++singleton_destroyed; }
};

// Number of constructions that will still throw: with 1, the first attempt fails and the second
// succeeds.
int refusals_left;

// Refuses to be made while refusals are left, as a manager does on a damaged table; it also has its
// own operator new, as the framework's heap objects do.
struct Refusing : kq_singleton<Refusing> {
    Refusing()
    {
        if (refusals_left > 0) {
            --refusals_left;
            throw 1;
        }
    }
    // Makes a plain new of this type fail to compile, so the singleton has to construct it without
    // the class's operator new.
    static void* operator new(std::size_t) = delete;
};

struct Cell {
    int id;
    float value;
};

class SingletonTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

TEST_F(SingletonTest, MadeZeroFilledOnFirstUseAndFreshAfterItsDeletion)
{
    const int blocks = kq_lowmem_getnbusedblock();
    EXPECT_EQ(Manager::peeksingleton(), nullptr);
    Manager* first = Manager::getsingleton();
    EXPECT_EQ(Manager::getsingleton(), first);
    EXPECT_EQ(first->untouched, 0);
    EXPECT_EQ(first->set, 7);
    // Leaves a mark that a reused block would still carry, so the zero read from the second object
    // shows a new fill.
    first->untouched = 5;
    singleton_destroyed = 0;
    Manager::deletesingleton();
    EXPECT_EQ(singleton_destroyed, 1);
    EXPECT_EQ(Manager::peeksingleton(), nullptr);
    EXPECT_EQ(Manager::getsingleton()->untouched, 0);
    Manager::deletesingleton();
    Manager::deletesingleton(); // nothing left to delete
    EXPECT_EQ(singleton_destroyed, 2);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

TEST_F(SingletonTest, ConstructorThatThrowsLeavesNoBlockAndTheNextUseTriesAgain)
{
    const int blocks = kq_lowmem_getnbusedblock();
    refusals_left = 1;
    EXPECT_THROW(Refusing::getsingleton(), int);
    EXPECT_EQ(Refusing::peeksingleton(), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
    EXPECT_NE(Refusing::getsingleton(), nullptr);
    Refusing::deletesingleton();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

TEST_F(SingletonTest, TypedArrayKeepsOrderAndGoesWithItsArray)
{
    const int blocks = kq_lowmem_getnbusedblock();
    auto* cells = kq_xarraytemplate<Cell>::create();
    EXPECT_EQ(cells->gettype(), 0);
    // Halves of small integers are exact in a float, so the value can be compared for equality
    // below.
    for (int i = 0; i < 5; ++i) cells->append({i, i * 0.5f});
    cells->insertcellfirst()->id = -1;
    // The ids are -1, 0, 1, 2, 3, 4 at this point, so index 2 removes id 1 and the cell with id 4
    // moves to index 4.
    cells->deletecell(2);
    std::vector<int> ids;
    for (Cell* cell = cells->getcellfirst(); cell != nullptr; cell = cells->getnextcell(cell)) ids.push_back(cell->id);
    EXPECT_EQ(ids, (std::vector<int>{-1, 0, 2, 3, 4}));
    EXPECT_EQ(cells->getcell(4)->value, 2.0f);
    EXPECT_EQ(cells->getcell(5), nullptr);
    cells->free();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the wrapper goes with its array";
}

} // namespace
