/*
 * Builds the look the derived screens share and drives its animations. Create switches GUI input
 * off, makes widgets and animators in a fixed order, with the derived screen's CreateButtons and
 * CreateLogos in between, and ends by displaying the screen. Update then advances the animator
 * table, the band's animator and, with the default background, the waves' animators, and lets
 * input back in. The animators belong to this class, which deletes them in its destructor; the
 * widgets are handed to the base screen. The free functions shrink a label's characters until the
 * text fits a width.
 */
#include "game/PVMenuScreen.h"

#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_font.h"
#include "framework/wg_screenmanager.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"

namespace {

constexpr const char* MENU_FILE = "PVMenuScreen";
constexpr const char* MENU_FONT = "Font_FrutigerLinotype";
// GUI input comes back no sooner than this many milliseconds after creation.
constexpr float MENU_INPUTDELAY = 500.0f;
// Serves as both the width of a wave image and the distance it slides. The two must stay equal, or
// the copies would part or overlap.
constexpr float MENU_WAVEWIDTH = 409.6f;
constexpr float MENU_WAVEY = 125.5f;
constexpr float MENU_WAVE1SPEED = 0.00006f;
constexpr float MENU_WAVE2SPEED = 0.0002f;
constexpr float MENU_ANIMATORSPEED = 0.002f;
// The default player's slot: no name plate for it.
constexpr uint8_t MENU_DEFAULTPLAYER = 3;

// An image of the screen: name, sprite, rectangle, depth behind the near limit and alpha.
struct tmenuimage {
    const char* name;
    const char* sprite;
    float x, y, width, height, depth;
    int alpha = 255;
};

// Depths order the layers from back to front: background 5000, waves 1599 and 1598, band 6, info
// bar 4, icon 3, name plates 2.
constexpr tmenuimage MENU_BACKGROUND = {"MenuBackground", "MenuBackground", 0, 0, 256, 256, 5000};
constexpr tmenuimage MENU_PLATE1 = {"PlayerNameBackground1", "ProfileNameBackground1", 94.6f, 140.6f, 67.5f, 15.8f, 2,
                                    230};
constexpr tmenuimage MENU_PLATE2 = {"PlayerNameBackground2", "ProfileNameBackground2", 171.5f, 15.8f, 67.5f, 15.8f, 2,
                                    230};
// Copy 2 starts one width to the left of copy 1, so the pair spans -409.6 to 409.6. After a slide
// of 100 it spans -309.6 to 509.6, which still covers the background's 256 units.
constexpr tmenuimage MENU_WAVES1[2] = {
    {"PVBackgroundWave1-1", "PVBackgroundWave1", 0, MENU_WAVEY, MENU_WAVEWIDTH, 77, 1599},
    {"PVBackgroundWave1-2", "PVBackgroundWave1", -MENU_WAVEWIDTH, MENU_WAVEY, MENU_WAVEWIDTH, 77, 1599}};
constexpr tmenuimage MENU_WAVES2[2] = {
    {"PVBackgroundWave2-1", "PVBackgroundWave2", 0, MENU_WAVEY, MENU_WAVEWIDTH, 130, 1598},
    {"PVBackgroundWave2-2", "PVBackgroundWave2", -MENU_WAVEWIDTH, MENU_WAVEY, MENU_WAVEWIDTH, 130, 1598}};
constexpr tmenuimage MENU_BAND = {"BackgroundBand", "BackgroundBand", 0, 160, 256, 52.6f, 6};
constexpr tmenuimage MENU_INFOBAR = {"InfoBarBackground", "InfoBarBackground", 0, 35, 256, 48, 4};
constexpr tmenuimage MENU_LITTLEI = {"MyLittleI", "MyLittleI", 27, 50, 17, 17, 3};
// The letters' spacing does not scale with them: a text scaled down to a width gets there in steps.
constexpr int MENU_FITSTEPS = 8;

WGImageDesc menu_imagedesc(const tmenuimage& image)
{
    WGImageDesc desc;
    desc.sName.copy(image.name);
    desc.sSpriteName.copy(image.sprite);
    desc.vPosition = kq_vector3d(image.x, image.y, kq_driver::getznearlimit() + image.depth);
    desc.vDimension = kq_vector2d(image.width, image.height);
    desc.oColor = {255, 255, 255, image.alpha};
    desc.iRenderType = WG_RENDER_MAPALPHA;
    return desc;
}

// The screen's two labels: blue text of the menu font, 8 x 10, wrapped, permanent, no fade-in.
WGLabelDesc menu_labeldesc(const char* name, float x, float y, float width, float height, AlignType alignment)
{
    WGLabelDesc desc;
    desc.sName.copy(name);
    desc.vPosition = kq_vector3d(x, y, kq_driver::getznearlimit());
    desc.vDimension = kq_vector2d(width, height);
    desc.oColor = s_MenuFontColorBlue;
    desc.sFontName.copy(MENU_FONT);
    desc.vFontSize = kq_vector2d(8.0f, 10.0f);
    desc.iSpaceBetweenWords = 8;
    desc.eAlignment = alignment;
    desc.iMultiline = 1;
    desc.iFadeIn = 0;
    desc.fFadeSpeed = 5.0f;
    desc.fDisplayDuration = -1.0f;
    return desc;
}

WGWidgetAnimator* menu_animator(float speed)
{
    auto* animator = new WGWidgetAnimator();
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    animator->SetAnimationSpeed(speed);
    return animator;
}

// Each layer's animator 0 slides copy 1 off to the right while copy 2 comes in; animator 1 the
// other way round, so that the copies leapfrog.
void menu_slidewave(WGWidgetAnimator* animator, WGImage* leaving, WGImage* coming)
{
    // Start and end are absolute positions, so a restart also takes the copy that left at x =
    // 409.6 back to x = -409.6, where it comes in again.
    animator->InsertWidget(leaving, ANIM_TRANSLATE, kq_vector2d(0.0f, MENU_WAVEY),
                           kq_vector2d(MENU_WAVEWIDTH, MENU_WAVEY), 1, 0);
    animator->InsertWidget(coming, ANIM_TRANSLATE, kq_vector2d(-MENU_WAVEWIDTH, MENU_WAVEY),
                           kq_vector2d(0.0f, MENU_WAVEY), 1, 0);
}

void menu_deleteanimator(WGWidgetAnimator* animator)
{
    if (animator == nullptr) return;
    animator->Clear();
    delete animator;
}

float menu_textwidth(WGLabel* label, kq_vector2d size)
{
    // The font object is a singleton: the size set for measuring is reset before returning so that
    // it does not carry over to other users of the font.
    WGFont* fonts = WGFont::getsingleton();
    fonts->SetFontSize(label->m_iCurrentFontIndex, size.x, size.y);
    const float width = fonts->GetUnicodeTextPixelSize(label->m_iCurrentFontIndex, label->GetText(), label->m_fSymbolSpacing);
    fonts->SetDefaultFontSize(label->m_iCurrentFontIndex);
    return width;
}

} // namespace

// Scales by width / measured, then measures again because the spacing did not shrink. Take 100
// units of characters plus 20 of spacing for a width of 90: the first step scales by 0.75 and
// gives 75 + 20 = 95, the second by 90 / 95 and gives about 91. A missing label or text, or a
// width of 0 or less, returns the size unchanged.
kq_vector2d menu_fitsize(WGLabel* label, kq_vector2d size, float width)
{
    if (label == nullptr || label->GetText() == nullptr || width <= 0.0f) return size;
    for (int step = 0; step < MENU_FITSTEPS; ++step) {
        const float measured = menu_textwidth(label, size);
        // A measured width of 0 also ends here, since width is above 0, so the divisions below
        // never divide by 0.
        if (measured <= width) break;
        size = kq_vector2d(size.x * width / measured, size.y * width / measured);
    }
    return size;
}

kq_vector2d menu_buttonfitsize(WGButton* button, kq_vector2d size, kq_vector2d shown)
{
    WGImage* picture = button->m_pButtonImage;
    // The full shown width is the fallback for a button without picture or sprite, or a picture
    // that does not split into all the pieces.
    float straight = shown.x;
    WGImagePiece pieces[WG_IMAGE_MAXPIECES];
    // Nine pieces: the middle one lies between the rounded ends.
    if (picture != nullptr && picture->m_pSprite != nullptr &&
        wg_image_pieces(picture->m_pSprite, shown.x, shown.y, WG_IMAGE_PLAINCORNERS, pieces) == WG_IMAGE_MAXPIECES)
        straight = pieces[WG_IMAGE_MAXPIECES / 2].x1 - pieces[WG_IMAGE_MAXPIECES / 2].x0;
    return menu_fitsize(button->GetLabelWidget(), size, straight);
}

void menu_fitbutton(WGButton* button)
{
    WGLabel* label = button->GetLabelWidget();
    if (label == nullptr || label->GetText() == nullptr) return;
    // Starts from the label's current size, so repeated calls can shrink the text but never
    // enlarge it again.
    const kq_vector2d size = label->GetCurrentCharSize();
    const kq_vector2d fitted = menu_buttonfitsize(button, size, button->GetDimension());
    if (fitted.x != size.x || fitted.y != size.y) button->SetFontSize(fitted);
}

// Also has to cope with a screen whose Create threw halfway. m_iNbAnim is 1 before the table
// exists, hence the null test in the loop condition; menu_deleteanimator skips the animators not
// made yet.
PVMenuScreen::~PVMenuScreen()
{
    for (int i = 0; m_pTabAnimator != nullptr && i < m_iNbAnim; ++i) menu_deleteanimator(m_pTabAnimator[i]);
    menu_deleteanimator(m_pBandAnimator);
    kq_mem::dealloc(m_pTabAnimator);
    for (int i = 0; i < 2; ++i) {
        menu_deleteanimator(m_pBackgroundAnimatorWave1[i]);
        menu_deleteanimator(m_pBackgroundAnimatorWave2[i]);
    }
}

// The order matters. The table and the band's animator exist before CreateButtons and CreateLogos,
// so overrides can add slots or fade widgets with the band. FitBesideNamePlate follows the steps
// that add labels, because it walks the widgets present at that moment. A step that throws leaves
// input off and m_pCurrentScreen unchanged.
int PVMenuScreen::Create(PVMenuScreenDesc* desc)
{
    WGScreenManager::getsingleton()->SetIsGUIInputEnabled(0);
    if (WGScreen::Create(desc) == 0) throw PVException("Exception in 'WGScreen::Create()' !", MENU_FILE, 64);
    m_bUseDefaultBackground = desc->bDefaultBackground;
    if (m_bUseDefaultBackground == 1) {
        CreateDefaultBackground();
        CreateWaveAnimators();
    }
    m_pTabAnimator = static_cast<WGWidgetAnimator**>(kq_mem::alloc(sizeof(WGWidgetAnimator*)));
    m_pTabAnimator[0] = menu_animator(MENU_ANIMATORSPEED);
    m_iNbAnim = 1;
    m_fTimeSinceCreation = 0.0f;
    CreateBackgroundBand();
    CreateButtons();
    CreateLogos();
    CreateInfoBar();
    FitBesideNamePlate();
    WGScreenManager::getsingleton()->m_pCurrentScreen = this;
    Display();
    return 1;
}

void PVMenuScreen::CreateDefaultBackground()
{
    WGImageDesc background = menu_imagedesc(MENU_BACKGROUND);
    m_pBackgroundWave = CreateAndAddImage(&background);
    WGImageDesc plate1 = menu_imagedesc(MENU_PLATE1);
    m_pCurrentPlayerBackground1 = CreateAndAddImage(&plate1);
    m_pCurrentPlayerBackground1->SetVisible(0);
    WGImageDesc plate2 = menu_imagedesc(MENU_PLATE2);
    m_pCurrentPlayerBackground2 = CreateAndAddImage(&plate2);

    PVProfileManager* profiles = PVProfileManager::getsingleton();
    WGLabelDesc player = menu_labeldesc("CurrentPlayerLabel", 175.4f, 18.2f, 60.0f, 20.0f, ALIGN_CENTER);
    // The label shows the profile's own name buffer, which outlives the screen.
    player.sLabel = reinterpret_cast<uint16_t*>(const_cast<char16_t*>(profiles->GetCurrentProfile()->GetName()));
    player.iShadow = 0;
    m_pCurrentPlayerLabel = CreateAndAddWidget<WGLabel>(&player, "Exception while creating current player label !",
                                                        "Exception while adding current player label !");
    // Hidden, the label and plate still exist, so FitBesideNamePlate keeps the plate's place clear
    // for the default player too.
    if (profiles->GetIdCurrentProfile() == MENU_DEFAULTPLAYER) {
        m_pCurrentPlayerLabel->SetVisible(0);
        m_pCurrentPlayerBackground2->SetVisible(0);
    }

    for (int i = 0; i < 2; ++i) {
        WGImageDesc wave1 = menu_imagedesc(MENU_WAVES1[i]);
        m_pBackgroundWave1[i] = CreateAndAddImage(&wave1);
    }
    for (int i = 0; i < 2; ++i) {
        WGImageDesc wave2 = menu_imagedesc(MENU_WAVES2[i]);
        m_pBackgroundWave2[i] = CreateAndAddImage(&wave2);
    }
}

void PVMenuScreen::FitBesideNamePlate()
{
    const WGImage* plate = m_pCurrentPlayerBackground2;
    if (plate == nullptr || m_pOwnedWidgets == nullptr) return;
    // With the plate at x = 171.5 the room ends at 169.5, so a label starting at x = 20 may be
    // 149.5 wide.
    const float room = plate->GetX() - MENU_TEXTGAP;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        auto* label = dynamic_cast<WGLabel*>(*m_pOwnedWidgets->getcell(i));
        if (label == nullptr || label == m_pCurrentPlayerLabel || label->GetText() == nullptr || label->GetX() >= room) continue;
        const kq_vector2d size = label->GetCurrentCharSize();
        // Tests whether two vertical spans overlap: the plate's, 15.8 to 31.6, and one line of the
        // label from its top. With characters 10 high, a label at y = 20 overlaps; the info bar's
        // at y = 42 does not.
        const bool beside = label->GetY() < plate->GetY() + plate->GetHeight() && plate->GetY() < label->GetY() + size.y;
        if (beside) label->SetFontSize(menu_fitsize(label, size, room - label->GetX()));
    }
}

// Needs the wave images from CreateDefaultBackground. Animator 0 of each layer starts at once and
// animator 1 waits, marked as ended, so that UpdateWaveLayer starts it at the first handover.
void PVMenuScreen::CreateWaveAnimators()
{
    for (int i = 0; i < 2; ++i) {
        m_pBackgroundAnimatorWave1[i] = menu_animator(MENU_WAVE1SPEED);
        m_pBackgroundAnimatorWave2[i] = menu_animator(MENU_WAVE2SPEED);
    }
    menu_slidewave(m_pBackgroundAnimatorWave1[0], m_pBackgroundWave1[0], m_pBackgroundWave1[1]);
    menu_slidewave(m_pBackgroundAnimatorWave1[1], m_pBackgroundWave1[1], m_pBackgroundWave1[0]);
    menu_slidewave(m_pBackgroundAnimatorWave2[0], m_pBackgroundWave2[0], m_pBackgroundWave2[1]);
    menu_slidewave(m_pBackgroundAnimatorWave2[1], m_pBackgroundWave2[1], m_pBackgroundWave2[0]);
    m_pBackgroundAnimatorWave1[0]->Start();
    m_pBackgroundAnimatorWave2[0]->Start();
    m_bAnim1Wave1End = m_bAnim1Wave2End = 0;
    m_bAnim2Wave1End = m_bAnim2Wave2End = 1;
}

void PVMenuScreen::CreateBackgroundBand()
{
    WGImageDesc band = menu_imagedesc(MENU_BAND);
    m_pBackgroundGenericBand =
        CreateAndAddWidget<WGImage>(&band, "Exception while creating top button background image",
                                    "Exception while adding top button background image");
    m_pBackgroundGenericBand->SetAlpha(0);
    m_pBandAnimator = menu_animator(MENU_ANIMATORSPEED);
    m_pBandAnimator->InsertWidget(m_pBackgroundGenericBand, ANIM_FADE, 0, 255);
    m_bBackgroundBandRendered = 0;
}

void PVMenuScreen::CreateInfoBar()
{
    WGImageDesc bar = menu_imagedesc(MENU_INFOBAR);
    m_pInfoBarBackground = CreateAndAddWidget<WGImage>(&bar, "Exception while creating info bar background!",
                                                       "Exception while adding the info bar background");
    m_pInfoBarBackground->SetVisible(0);
    WGImageDesc icon = menu_imagedesc(MENU_LITTLEI);
    m_pMyLittleI =
        CreateAndAddWidget<WGImage>(&icon, "Exception while creating my little I !", "Exception while adding my little I !");
    m_pMyLittleI->SetVisible(0);
    WGLabelDesc text = menu_labeldesc("InfoBarLabel", 52.0f, 42.0f, 200.0f, 150.0f, ALIGN_LEFT);
    // Puts the text at the icon's depth, in front of the bar's picture.
    text.vPosition.z += 3.0f;
    // Like every other info bar of the menus, without the shadow: one unit off on strokes this thin,
    // it doubles the text instead of lifting it.
    text.iShadow = 0;
    char generic[] = "GENERIC0";
    text.sID = generic;
    m_pInfoBarLabel = CreateAndAddWidget<WGLabel>(&text, "Exception while creating info bar label !",
                                                  "Exception while adding info bar label !");
    m_pInfoBarLabel->SetVisible(0);
}

void PVMenuScreen::Update()
{
    WGScreen::Update();
    m_fTimeSinceCreation += kq_driver::getftimer() * g_pApp->m_fTimeFactor;
    WGScreenManager* manager = WGScreenManager::getsingleton();
    // Tested on each Update, so input switched off later also comes back here once the table's
    // animators are at rest. With steps of 16 ms the delay is passed on the 32nd update, at 512
    // ms; 31 give 496.
    if (m_fTimeSinceCreation > MENU_INPUTDELAY && manager->GetIsGUIInputEnabled() == 0 && AnyTableAnimatorRunning() == 0)
        manager->SetIsGUIInputEnabled(1);
    for (int i = 0; i < m_iNbAnim; ++i)
        if (m_pTabAnimator[i] != nullptr) m_pTabAnimator[i]->Update();
    m_pBandAnimator->Update();
    if (m_bUseDefaultBackground != 1) return;
    for (int i = 0; i < 2; ++i) {
        m_pBackgroundAnimatorWave1[i]->Update();
        m_pBackgroundAnimatorWave2[i]->Update();
    }
    UpdateWaveLayer(m_pBackgroundAnimatorWave1, &m_bAnim1Wave1End, &m_bAnim2Wave1End);
    UpdateWaveLayer(m_pBackgroundAnimatorWave2, &m_bAnim1Wave2End, &m_bAnim2Wave2End);
}

// When one animator of the layer ends, the other restarts and the flags flip.
void PVMenuScreen::UpdateWaveLayer(WGWidgetAnimator* animators[2], uint32_t* firstEnded, uint32_t* secondEnded)
{
    // The flags start as 0 and 1. When animator 0 stops they become 1 and 0 and animator 1 runs;
    // when that stops they go back. The waiting animator does not restart early, because the
    // running one's flag is 0.
    if (animators[0]->IsAnimRunning() == 0 && *secondEnded == 1) {
        *firstEnded = 1;
        animators[1]->Restart();
        *secondEnded = 0;
    }
    // Right after the branch above the first flag is 1, so this test relies on the restarted
    // animator already counting as running; otherwise both would run at once.
    if (animators[1]->IsAnimRunning() == 0 && *firstEnded == 1) {
        *secondEnded = 1;
        animators[0]->Restart();
        *firstEnded = 0;
    }
}

// Looks at the table alone. The waves run without end, so counting them would hold input back for
// good.
int PVMenuScreen::AnyTableAnimatorRunning()
{
    for (int i = 0; i < m_iNbAnim; ++i)
        if (m_pTabAnimator[i] != nullptr && m_pTabAnimator[i]->IsAnimRunning() == 1) return 1;
    return 0;
}

// Label and icon fade in on slot 0, while the bar's picture appears at once. Slot 0 counts in
// AnyTableAnimatorRunning, so a call made while input is off keeps it off until the fade ends.
void PVMenuScreen::ShowInfoBar(uint16_t* text)
{
    m_pInfoBarLabel->SetText(text, 1, 0, -1.0f);
    m_pInfoBarLabel->SetVisible(1);
    m_pMyLittleI->SetVisible(1);
    m_pInfoBarBackground->SetVisible(1);
    m_pTabAnimator[0]->InsertWidget(m_pInfoBarLabel, ANIM_FADE, 0, 255);
    m_pTabAnimator[0]->InsertWidget(m_pMyLittleI, ANIM_FADE, 0, 255);
    m_pTabAnimator[0]->Start();
}

void PVMenuScreen::ShowBackgroundBand()
{
    if (m_bBackgroundBandRendered != 0) return;
    m_bBackgroundBandRendered = 1;
    m_pBandAnimator->Restart();
}

// Plays the band's fade backwards, so widgets added with AddWidgetFadeToBandAnimator go out with
// it. While the band is not shown, the call does nothing.
void PVMenuScreen::HideBackgroundBand()
{
    if (m_bBackgroundBandRendered == 0) return;
    m_bBackgroundBandRendered = 0;
    m_pBandAnimator->RestartRevert();
}

void PVMenuScreen::AddWidgetFadeToBandAnimator(WGWidget* widget)
{
    m_pBandAnimator->InsertWidget(widget, ANIM_FADE, 0, 255);
}

// The table may move in memory, so a pointer into it must be fetched again afterwards; the
// animators themselves stay put. Growing from 1 by 3 gives 4 slots, with 1 to 3 null until filled,
// and the destructor deletes what is put there. Create must have made the table first, as slot 0
// is not initialised here.
void PVMenuScreen::AddNbAnims(int n)
{
    if (n <= 0) return;
    const int count = m_iNbAnim + n;
    auto* table = static_cast<WGWidgetAnimator**>(kq_mem::realloc(m_pTabAnimator, count * sizeof(WGWidgetAnimator*)));
    for (int i = m_iNbAnim; i < count; ++i) table[i] = nullptr;
    m_pTabAnimator = table;
    m_iNbAnim = count;
}

WGWidgetAnimator* PVMenuScreen::GetAnimatorByID(int i)
{
    return i >= 0 && i < m_iNbAnim ? m_pTabAnimator[i] : nullptr;
}
