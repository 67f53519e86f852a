/*
 * Keeps the folder's driver installed for the object's lifetime, its fault settings exposed by
 * reference.
 */
#include "tests/support/kq_hostdriver.h"

#include <gtest/gtest.h>

#include "driver/kq_lowdriver_home.h"

KqHostDriver::KqHostDriver(const std::string& folder)
    : budget(kq_lowdriver_homegetfaults()->budget), failclose(kq_lowdriver_homegetfaults()->failclose),
      refuserename(kq_lowdriver_homegetfaults()->refuserename), folder_(folder)
{
    // A failed install is only recorded; the destructor still uninstalls.
    EXPECT_EQ(kq_lowdriver_homeinstall(folder.c_str()), 0) << folder;
}

KqHostDriver::~KqHostDriver() { kq_lowdriver_homeuninstall(); }
