/*
 * Draws and presents a whole loading picture per call, so that the screen keeps moving while a
 * load blocks the program. LoadBackground fetches the pictures, StartLoadingScreen hands the
 * engine a progress callback that leads back to DrawLoadingScreen, and FreeBackground takes the
 * callback away and empties the lists. Texts and pictures wait in two arrays of pointers to
 * records that this class frees; the font is set separately and outlasts each load.
 */
#include "framework/wg_loadingscreen.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"

namespace {

constexpr float LOADING_ICONMARGINX = 100.0f;
constexpr float LOADING_ICONMARGINY = 130.0f;
constexpr float LOADING_SHADOWOFFSET = 4.0f;
constexpr int LOADING_SHADOWALPHA = 220;
constexpr int LOADING_DRAWCOPY = 0;
constexpr int LOADING_DRAWALPHA = 8;
constexpr int LOADING_CELLSCALE = 256; // font cell sizes are given for a picture of side 256

// The memory is only cast to T and no constructor runs, so this suits plain records such as
// Message2d. What it returns goes back through loading_delete.
template <class T> T* loading_new()
{
    return static_cast<T*>(kq_mem_clearallocdebug(sizeof(T), "WGLoadingScreen", __LINE__));
}

template <class T> void loading_delete(T* record) { kq_mem_deallocdebug(record, "WGLoadingScreen", __LINE__); }

// The engine takes a plain function, so the object is found through the singleton, which has to
// exist for as long as this is registered.
void loading_progress(char* text) { WGLoadingScreen::getsingleton()->DrawLoadingScreen(text); }

kq_tfont* loading_newfont(const char* name, kq_tbitmap* picture, const FontConfigData& data)
{
    // Multiplying before dividing keeps the integer result exact for small pictures: a cell of 32
    // becomes 64 on a picture 512 wide and 16 on one 128 wide, where 128 / 256 alone would give 0.
    const int cellx = data.iCharSizeX * kq_bitmap_getsizex(picture) / LOADING_CELLSCALE;
    const int celly = data.iCharSizeY * kq_bitmap_getsizey(picture) / LOADING_CELLSCALE;
    return kq_font_new(name, picture, nullptr, "", data.iStartChar, data.iNbChar, cellx, celly,
                       static_cast<float>(cellx), static_cast<float>(celly), data.iNbCharX,
                       data.iProportional != 0 ? KQ_FONT_PROPORTIONAL2D : KQ_FONT_FIXED2D);
}

} // namespace

WGLoadingScreen::WGLoadingScreen()
{
    // The icon keeps its distance from the right and bottom edges: on a 640 by 480 screen it is
    // drawn at (540, 350). The size is read once, so the screen must be set up before this object
    // is made.
    m_vLoadingIconPosition = kq_vector2d(static_cast<float>(kq_screen_getsizex()) - LOADING_ICONMARGINX,
                                         static_cast<float>(kq_screen_getsizey()) - LOADING_ICONMARGINY);
    m_iNbLoadingBitmaps = MAX_ICONS;
    m_pMessages2D = kq_xarraytemplate<Message2d*>::create();
    m_pImages2D = kq_xarraytemplate<Image2d*>::create();
    m_iSpaceSize = 20;
    m_oLoadingTextColor = {255, 255, 255, 255};
}

WGLoadingScreen::~WGLoadingScreen()
{
    // The records go before the arrays, which hold only pointers to them.
    FreeMessages();
    m_pMessages2D->free();
    FreeImages();
    m_pImages2D->free();
    kq_font_free(m_pFont2D);
    FreeOwnBackground();
    FreeIcons();
}

void WGLoadingScreen::InsertFont(const char* name, float symbolSpacing, const void* picture, int pictureSize,
                                 const void* description, int descriptionSize)
{
    kq_string file("config/Font/");
    file.append(name);
    file.append(".cfg");
    FontConfigData data = {};
    // The description is in memory, but LoadFontData reads by file name, so it is installed under
    // that name just for the call. The picture below gets the same treatment.
    kq_filememory_directinstall(file.getstrbuffer(), description, descriptionSize);
    WGUtils::LoadFontData(&data, file.getstrbuffer());
    kq_filememory_uninstall(file.getstrbuffer());

    kq_filememory_directinstall(name, picture, pictureSize);
    kq_tbitmap* glyphs = kq_bitmap_load(name);
    kq_filememory_uninstall(name);
    if (glyphs == nullptr) return;
    kq_tfont* font = loading_newfont(name, glyphs, data);
    if (font == nullptr) {
        // No font has taken the picture over, so it is released here.
        kq_bitmap_free(glyphs);
        return;
    }
    // The old font goes only once the new one exists; a failure above leaves the earlier font and
    // its spacing in use.
    kq_font_free(m_pFont2D);
    m_pFont2D = font;
    m_fSymbolSpacing = symbolSpacing;
}

void WGLoadingScreen::SetColor(int red, int green, int blue, int alpha) { m_oLoadingTextColor = {red, green, blue, alpha}; }

void WGLoadingScreen::AddText(const uint16_t* text, float x, float y, int wrapWidth, int alignment)
{
    // The record stays in the list, and is drawn in every frame, until FreeMessages.
    auto* message = loading_new<Message2d>();
    *message = {text, x, y, wrapWidth, alignment};
    m_pMessages2D->append(message);
}

// Pictures held from an earlier load go first: a mini game that never reached its start kept them.
void WGLoadingScreen::LoadBackground(const kq_string& name)
{
    FreeOwnBackground();
    FreeIcons();
    m_sLoadingBitmap.copy(name);
    // With an empty name there is no background, and drawing starts from the cleared screen.
    if (name.buffer[0] != '\0') {
        m_pLoadingBackground = WGUtils::LoadBitmap(name.buffer, nullptr, 0);
        if (m_pLoadingBackground != nullptr)
            kq_bitmap_changesize(m_pLoadingBackground, kq_screen_getsizex(), kq_screen_getsizey());
    }
    const int icons = m_iNbLoadingBitmaps < MAX_ICONS ? m_iNbLoadingBitmaps : MAX_ICONS;
    for (int i = 0; i < icons; ++i) {
        // File numbers start at 1 and slots at 0: slot 0 holds cd1, slot 7 holds cd8. Slots past
        // the count stay null from FreeIcons.
        kq_string icon("bitmaps/cd");
        icon.appenddec(i + 1);
        icon.append(".qlx");
        m_pLoadingImages[i] = WGUtils::LoadBitmap(icon.buffer, nullptr, 0);
    }
    m_iImageIndex = 0;
}

void WGLoadingScreen::StartLoadingScreen()
{
    kq_sys_setprogressbar(nullptr, 0, loading_progress);
    kq_sys_launchprogressbar("loadingbar");
}

// The order of the calls is the order of the layers: background, icon, texts, added pictures, then
// the mini game's own data on top. The begin callback runs before the background is drawn, the end
// callback after the frame is presented.
void WGLoadingScreen::DrawLoadingScreen(const char*)
{
    kq_screen_clear();
    if (m_pBeginDrawCallback != nullptr) m_pBeginDrawCallback(m_pBeginDrawCallbackUserData);
    if (m_pLoadingBackground != nullptr)
        kq_screen_drawbitmap(0, -1, m_pLoadingBackground, LOADING_DRAWCOPY, 255, 255, 255, 255);
    if (kq_tbitmap* icon = m_pLoadingImages[m_iImageIndex])
        kq_screen_drawbitmap(static_cast<int>(m_vLoadingIconPosition.x), static_cast<int>(m_vLoadingIconPosition.y), icon,
                             LOADING_DRAWALPHA, 255, 255, 255, 255);
    if (m_pFont2D != nullptr) {
        const Color& c = m_oLoadingTextColor;
        for (int i = 0; i < m_pMessages2D->getnbcell(); ++i) {
            const Message2d* m = *m_pMessages2D->getcell(i);
            kq_font_setsymbolspacing(m_fSymbolSpacing);
            // The shadow is printed first so that the text covers it: a text at (100, 50) has its
            // shadow at (104, 54).
            if (m_bDrawShadowWithTheFont == 1)
                kq_font_unicodeprintwrap(m_pFont2D, m->pText, m->fX + LOADING_SHADOWOFFSET, m->fY + LOADING_SHADOWOFFSET,
                                         LOADING_SHADOWALPHA, 0, 0, 0, m->iWrapWidth, m->iAlignment);
            kq_font_unicodeprintwrap(m_pFont2D, m->pText, m->fX, m->fY, c.iAlpha, c.iRed, c.iGreen, c.iBlue,
                                     m->iWrapWidth, m->iAlignment);
        }
    }
    for (int i = 0; i < m_pImages2D->getnbcell(); ++i) {
        const Image2d* image = *m_pImages2D->getcell(i);
        if (image->pBitmap != nullptr)
            kq_screen_drawbitmap(static_cast<int>(image->fX), static_cast<int>(image->fY), image->pBitmap,
                                 LOADING_DRAWALPHA, 255, 255, 255, 255);
    }
    if (g_pMiniGame != nullptr) g_pMiniGame->DrawLoadingScreenData();
    kq_screen_flush();
    // The icon advances once per draw, not by time, so its pace follows the progress reports. The
    // first empty slot sends it back to the start: with five icons loaded the index runs 0 to 4,
    // then 0 again.
    m_iImageIndex = (m_iImageIndex + 1) % MAX_ICONS;
    if (m_pLoadingImages[m_iImageIndex] == nullptr) m_iImageIndex = 0;
    if (m_pEndDrawCallback != nullptr) m_pEndDrawCallback(m_pEndDrawCallbackUserData);
}

void WGLoadingScreen::FreeBackground()
{
    FreeOwnBackground();
    FreeIcons();
    FreeMessages();
    FreeImages();
    m_pBeginDrawCallback = nullptr;
    m_pBeginDrawCallbackUserData = nullptr;
    // From here on the engine's progress no longer draws this screen.
    kq_sys_setprogressbar(nullptr, 0, nullptr);
}

void WGLoadingScreen::FreeMessages()
{
    // Only the records are freed; the texts they point to belong to the caller.
    for (int i = 0; i < m_pMessages2D->getnbcell(); ++i) loading_delete(*m_pMessages2D->getcell(i));
    m_pMessages2D->deleteall();
}

void WGLoadingScreen::FreeImages()
{
    for (int i = 0; i < m_pImages2D->getnbcell(); ++i) {
        Image2d* image = *m_pImages2D->getcell(i);
        // The list owns its bitmaps, so one that is added must not be freed elsewhere. It goes
        // before the record that holds its pointer.
        kq_bitmap_free(image->pBitmap);
        loading_delete(image);
    }
    m_pImages2D->deleteall();
}

// The error screens may share the background: theirs stays.
void WGLoadingScreen::FreeOwnBackground()
{
    const WGWiiError* errors = WGWiiError::peeksingleton();
    if (errors == nullptr || errors->m_pBackground != m_pLoadingBackground) kq_bitmap_free(m_pLoadingBackground);
    // Cleared in both cases, so a shared picture is merely let go and drawing skips it.
    m_pLoadingBackground = nullptr;
}

void WGLoadingScreen::FreeIcons()
{
    // By reference, so that the slot itself is cleared: drawing takes a null slot as the end of
    // the icons.
    for (kq_tbitmap*& icon : m_pLoadingImages) {
        kq_bitmap_free(icon);
        icon = nullptr;
    }
}
