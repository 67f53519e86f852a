// The manager that knows every screen, shows the current one and turns the first player's pointer
// and buttons into events for the widget under the pointer.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_screen.h"
#include "framework/wg_widget.h"

class WGScreenManager : public kq_singleton<WGScreenManager> {
public:
    WGScreen* m_pCurrentScreen;
    kq_xarraytemplate<WGScreen*>* m_pScreenArray;
    kq_vector2d m_vOldMousePosition;
    kq_vector2d m_vMousePosition;
    unsigned char m_bIsGUIInputEnabled;

    WGScreenManager();
    ~WGScreenManager() override;
    WGScreenManager(const WGScreenManager&) = delete;
    WGScreenManager& operator=(const WGScreenManager&) = delete;

    int AddScreen(WGScreen* screen);
    WGScreen* GetScreen(kq_string name);
    kq_xarraytemplate<WGScreen*>* GetScreenArray() { return m_pScreenArray; }
    void DeleteAllScreens();
    void Update();
    int Render();
    int UpdateGUIInput();
    int OnEvent(WGEventType event, WGInput::eButtons button);
    void SetIsGUIInputEnabled(unsigned char enabled) { m_bIsGUIInputEnabled = enabled; }
    unsigned char GetIsGUIInputEnabled() const { return m_bIsGUIInputEnabled; }

private:
    WGWidget* HitAt(kq_vector2d p);
};
