// Screens, the pages of the user interface, and the manager that knows every screen, shows the
// current one and turns the first player's pointer and buttons into events for the widget under
// the pointer.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_widget.h"

struct WGScreenDesc {
    kq_string sName;
    kq_string sNextScreen;
    kq_string sPreviousScreen;
    kq_string sDisplaySoundName;
    kq_string sHideSoundName;
};

class WGScreen : public WGHeapObject {
public:
    kq_string m_sPreviousScreen;
    kq_string m_sNextScreen;
    kq_string m_sDisplaySoundName;
    kq_string m_sHideSoundName;
    kq_string m_sName;
    kq_xarraytemplate<WGWidget*>* m_pOwnedWidgets;
    int m_iIsDisplayed;

    WGScreen();
    virtual ~WGScreen();
    WGScreen(const WGScreen&) = delete;
    WGScreen& operator=(const WGScreen&) = delete;

    virtual int Create(WGScreenDesc* desc);
    virtual int Render();
    virtual int Display();
    virtual int Hide();
    virtual int IsDisplayed() { return m_iIsDisplayed; }
    virtual void Update();
    virtual void DisplayAllWidgets(int visible);
    virtual void SetInitialPosition();
    virtual void SetInitialDimension();
    virtual WGWidget* GetWidgetByName(char* name);

    char* GetName() { return m_sName.getstrbuffer(); }
    int AddWidget(WGWidget* widget);
    int RemoveWidget(WGWidget* widget);
    WGWidget* GetWidgetUnderPosition(kq_vector2d p);
    // 1 when `moving`, later in the list, goes in front of `earlier`: farther or as far.
    static int SortWidgetCallBack(WGWidget* earlier, WGWidget* moving);

private:
    void SortWidgets();
};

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
