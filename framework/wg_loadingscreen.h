// The loading screen: a background, an animated disc icon, texts and pictures the game adds, drawn
// and presented once for every loading step of a mini game and whenever the engine reports
// progress. Its font and text colour stay for the whole run.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"

struct kq_tbitmap;
struct kq_tfont;

class WGLoadingScreen : public kq_singleton<WGLoadingScreen> {
public:
    static constexpr int MAX_ICONS = 8;
    using DrawCallback = void (*)(void* userdata);

    struct Message2d {
        const uint16_t* pText; // the caller keeps it alive
        float fX;
        float fY;
        int iWrapWidth;
        int iAlignment;
    };
    struct Image2d {
        float fX;
        float fY;
        kq_tbitmap* pBitmap;
    };
    struct Color {
        int iRed;
        int iGreen;
        int iBlue;
        int iAlpha;
    };

    kq_string m_sLoadingBitmap;
    kq_tbitmap* m_pLoadingBackground;
    kq_tbitmap* m_pLoadingImages[MAX_ICONS];
    kq_vector2d m_vLoadingIconPosition;
    int m_iImageIndex;
    int m_iNumTest;
    int m_iNbLoadingBitmaps;
    int m_bDrawShadowWithTheFont;
    kq_tfont* m_pFont2D;
    kq_xarraytemplate<Message2d*>* m_pMessages2D;
    kq_xarraytemplate<Image2d*>* m_pImages2D;
    float m_fSymbolSpacing;
    int m_iSpaceSize;
    DrawCallback m_pBeginDrawCallback;
    void* m_pBeginDrawCallbackUserData;
    DrawCallback m_pEndDrawCallback;
    void* m_pEndDrawCallbackUserData;
    Color m_oLoadingTextColor;

    WGLoadingScreen();
    ~WGLoadingScreen() override;
    WGLoadingScreen(const WGLoadingScreen&) = delete;
    WGLoadingScreen& operator=(const WGLoadingScreen&) = delete;

    void InsertFont(const char* name, float symbolSpacing, const void* picture, int pictureSize,
                    const void* description, int descriptionSize);
    void SetColor(int red, int green, int blue, int alpha);
    void AddText(const uint16_t* text, float x, float y, int wrapWidth = 1000, int alignment = 0);
    void LoadBackground(const kq_string& name);
    void StartLoadingScreen();
    // The text is not drawn: only the texts added with AddText are.
    void DrawLoadingScreen(const char* text);
    void FreeBackground();

private:
    void FreeMessages();
    void FreeImages();
    void FreeOwnBackground();
    void FreeIcons();
};
