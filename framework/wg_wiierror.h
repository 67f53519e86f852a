// The frames drawn while the console reports a disc, remote or system-memory error. The driver
// runs the error loops and calls these callbacks once a redraw; each draws one whole frame.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"

struct kq_tbitmap;

class WGWiiError : public kq_singleton<WGWiiError> {
public:
    static constexpr int ICON_COUNT = 8;
    enum eMessage {
        ERDVDFAT,
        ERDVDNOD,
        ERDVDWRD,
        ERDVDRET,
        ERPADNOC,
        ERPADTRA,
        ERPADINV,
        ERPADCOR,
        ERPADNUD,
        NAND_02,
        NAND_03,
        NAND_08,
        NAND_12,
        MESSAGE_COUNT,
    };

    kq_tbitmap* m_pBackground;
    kq_tbitmap* m_pDiscIcons[ICON_COUNT];
    uint16_t* m_pMessages[MESSAGE_COUNT];
    // Frames drawn with the disc icon, kept from one error to the next.
    int m_iIconCounter;

    WGWiiError();
    ~WGWiiError() override;
    WGWiiError(const WGWiiError&) = delete;
    WGWiiError& operator=(const WGWiiError&) = delete;

    void SetDefaultMessages();
    void LoadAnimatedIcon();

    static void clearerrorcallback();
    static void dvderrorcallback(int code);
    static void paderrorcallback(int code);
    static void nanderrorcallback();

private:
    void DrawErrorFrame(eMessage message, bool icon);
};
