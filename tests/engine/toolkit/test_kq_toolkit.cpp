// The toolkit's registration fills every hook of its boundary: those kq_toolkit_register sets and
// those the toolkit's install sets while it is installed.
#include "engine/toolkit/kq_toolkit.h"

#include <gtest/gtest.h>

#include "engine/core/kq_toolhook.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_toolhookcheck.h"

namespace {

class KqToolkit : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        use([] { kq_toolkithooks = {}; }, [hooks = kq_toolkithooks] { kq_toolkithooks = hooks; });
    }
};

} // namespace

TEST_F(KqToolkit, RegisteredAndInstalledItFillsEveryHookOfItsBoundary)
{
    kq_toolkit_register();
    ASSERT_EQ(installskin(), 0);
    EXPECT_EQ(kq_emptyhooks(kq_toolkithooks), std::vector<size_t>{}) << "places in kq_ttoolkithooks";
}
