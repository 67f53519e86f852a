/*
 * Draws the error frames the driver asks for. The constructor puts four static callbacks into
 * driver slots; the disc, remote and NAND ones turn a code into a message index and, if there is
 * one, have the singleton draw a frame. SetDefaultMessages and LoadAnimatedIcon supply the texts
 * and pictures for those frames, so they belong before the first error. The destructor empties the
 * slots before it frees the bitmaps.
 */
#include "framework/wg_wiierror.h"

#include "engine/core/kq_string.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_subtitle.h"

namespace {

constexpr int WIIERROR_EXT_CLEARCALLBACK = 58;
constexpr int WIIERROR_EXT_DISCCALLBACK = 59;
constexpr int WIIERROR_EXT_REMOTECALLBACK = 64;
// Read, not set: the NAND callback takes no argument, so it fetches its code from this slot.
constexpr int WIIERROR_EXT_NANDCODE = 66;
constexpr int WIIERROR_EXT_NANDCALLBACK = 67;
constexpr int WIIERROR_ICONFRAMES = 4; // frames each icon picture stays
constexpr int WIIERROR_DRAWCENTRED = 1;

// Must keep the order of eMessage, since SetDefaultMessages uses one index for both.
constexpr const char* WIIERROR_IDS[WGWiiError::MESSAGE_COUNT] = {
    "ERDVDFAT", "ERDVDNOD", "ERDVDWRD", "ERDVDRET", "ERPADNOC", "ERPADTRA", "ERPADINV",
    "ERPADCOR", "ERPADNUD", "NAND_02",  "NAND_03",  "NAND_08",  "NAND_12"};

void wiierror_register(void (*clear)(), void (*disc)(int), void (*remote)(int), void (*nand)())
{
    // The casts drop the parameter types, so the compiler can't catch a function put into the
    // wrong slot.
    kq_driver_extsetvoid(WIIERROR_EXT_CLEARCALLBACK, reinterpret_cast<void*>(clear));
    kq_driver_extsetvoid(WIIERROR_EXT_DISCCALLBACK, reinterpret_cast<void*>(disc));
    kq_driver_extsetvoid(WIIERROR_EXT_REMOTECALLBACK, reinterpret_cast<void*>(remote));
    kq_driver_extsetvoid(WIIERROR_EXT_NANDCALLBACK, reinterpret_cast<void*>(nand));
}

// The message of a code, or -1 for a code that draws nothing.
int wiierror_discmessage(int code)
{
    switch (code) {
    case -1: return WGWiiError::ERDVDFAT;
    // Both codes share one text, but only code 2 gets the animated icon, in dvderrorcallback.
    case 2:
    case 4: return WGWiiError::ERDVDNOD;
    case 6: return WGWiiError::ERDVDWRD;
    case 11: return WGWiiError::ERDVDRET;
    default: return -1;
    }
}

int wiierror_remotemessage(int code)
{
    switch (code) {
    case -1: return WGWiiError::ERPADNOC;
    case -3: return WGWiiError::ERPADTRA;
    case -4: return WGWiiError::ERPADINV;
    case -7: return WGWiiError::ERPADCOR;
    case -16: return WGWiiError::ERPADNUD;
    default: return -1;
    }
}

int wiierror_nandmessage(int code)
{
    switch (code) {
    case -4: return WGWiiError::NAND_08;
    case -64: return WGWiiError::NAND_12;
    default: return -1;
    }
}

// The message wrapped over two thirds of the screen, centred on it.
void wiierror_drawmessage(const uint16_t* text)
{
    WGLoadingScreen* loading = WGLoadingScreen::getsingleton();
    kq_tfont* font = loading->m_pFont2D;
    if (font == nullptr || text == nullptr) return;
    kq_font_setsymbolspacing(loading->m_fSymbolSpacing);
    kq_font_setspacesizex(font, loading->m_iSpaceSize);
    const int width = kq_screen_getsizex();
    const int height = kq_screen_getsizey();
    // A screen 640 wide gives 426 here, before the conversion for the font.
    const int wrap = static_cast<int>(kq_font_screentopixelx(font, static_cast<float>(2 * width / 3)));
    const int textheight =
        static_cast<int>(static_cast<float>(kq_font_unicodegetwrapnbline(font, text, wrap)) * kq_font_getscreensizey(font));
    // The block's height is split around the middle: on a screen 480 high, three lines of 20 take
    // 60, so the text starts at 210.
    kq_font_unicodeprintwrap(font, text, static_cast<float>(width / 2), static_cast<float>(height / 2 - textheight / 2),
                             255, 255, 255, 255, wrap, WIIERROR_DRAWCENTRED);
}

} // namespace

WGWiiError::WGWiiError()
{
    wiierror_register(clearerrorcallback, dvderrorcallback, paderrorcallback, nanderrorcallback);
}

WGWiiError::~WGWiiError()
{
    // The slots are emptied first, so the driver no longer holds a callback that would draw with
    // the bitmaps freed below.
    wiierror_register(nullptr, nullptr, nullptr, nullptr);
    kq_bitmap_free(m_pBackground);
    for (kq_tbitmap*& icon : m_pDiscIcons) {
        kq_bitmap_free(icon);
        icon = nullptr;
    }
}

void WGWiiError::SetDefaultMessages()
{
    WGSubTitle* texts = WGSubTitle::getsingleton();
    for (int i = 0; i < MESSAGE_COUNT; ++i) m_pMessages[i] = texts->GetUnicodeFromID(WIIERROR_IDS[i]);
}

void WGWiiError::LoadAnimatedIcon()
{
    for (int i = 0; i < ICON_COUNT; ++i) {
        // Releases the picture of an earlier load, so this can be called again. The files run from
        // wii/dvdwaiting0.qlx to wii/dvdwaiting7.qlx.
        kq_bitmap_free(m_pDiscIcons[i]);
        kq_string name("wii/dvdwaiting");
        name.appenddec(i);
        name.append(".qlx");
        m_pDiscIcons[i] = kq_bitmap_load(name.getstrbuffer());
    }
}

void WGWiiError::clearerrorcallback() {}

void WGWiiError::dvderrorcallback(int code)
{
    const int message = wiierror_discmessage(code);
    if (message >= 0) getsingleton()->DrawErrorFrame(static_cast<eMessage>(message), code == 2);
}

void WGWiiError::paderrorcallback(int code)
{
    const int message = wiierror_remotemessage(code);
    if (message >= 0) getsingleton()->DrawErrorFrame(static_cast<eMessage>(message), false);
}

void WGWiiError::nanderrorcallback()
{
    const int message = wiierror_nandmessage(kq_driver_extgetint(WIIERROR_EXT_NANDCODE));
    if (message >= 0) getsingleton()->DrawErrorFrame(static_cast<eMessage>(message), false);
}

void WGWiiError::DrawErrorFrame(eMessage message, bool icon)
{
    kq_screen_clear();
    if (m_pBackground != nullptr) kq_screen_drawbitmap(0, -1, m_pBackground, 0, 255, 255, 255, 255);
    wiierror_drawmessage(m_pMessages[message]);
    if (icon) {
        // Counts 0 to 3 give picture 0, 4 to 7 picture 1, and 32 wraps back to picture 0.
        kq_tbitmap* picture = m_pDiscIcons[(m_iIconCounter / WIIERROR_ICONFRAMES) % ICON_COUNT];
        if (picture != nullptr)
            kq_screen_drawbitmap((kq_screen_getsizex() - kq_bitmap_getsizex(picture)) / 2, 3 * kq_screen_getsizey() / 4,
                                 picture, 6, 255, 255, 255, 255);
    }
    kq_screen_flush();
    // Only frames that show the icon count, so a remote or NAND error doesn't move the animation
    // on.
    if (icon) ++m_iIconCounter;
}
