#pragma once
// The numbers the programs and other instances exchange: window messages, their parameters,
// message-box flags and results, and modal results. They keep the values they always had,
// because a running instance and a new one must agree on them.

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_ENDSESSION = 0x0016;
// The tray icon's callback and the single-instance notice.
constexpr unsigned WM_TRAYNOTIFY = WM_USER + 1;
// lParam codes of WM_USER+1: which mouse button was released on the tray icon.
constexpr long WM_LBUTTONUP = 0x0202;
constexpr long WM_RBUTTONUP = 0x0205;

// A message handed to the main window's handler.
struct TMessage {
    unsigned Msg = 0;
    long WParam = 0;
    long LParam = 0;
};

// Message-box flags: one button set, optionally or'ed with one icon.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_BUTTONMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;

// Message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Modal results of dialogs.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
