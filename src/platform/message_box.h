// Message boxes with the handheld's type and result numbers (programs pass
// them as plain numbers). Headless, a box is one line on standard output
// and answers with its default button.
#pragma once
#include <string_view>

namespace zal {

// Buttons (low 4 bits of the type).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFBUTTON4 = 0x300;
// Modality and placement.
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_SETFOREGROUND = 0x10000;
constexpr unsigned MB_TOPMOST = 0x40000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ZAL_HEADLESS=1, or neither DISPLAY nor WAYLAND_DISPLAY set.
bool is_headless();

// The result of the button a box of this type has as its default.
int default_button_result(unsigned type);

// A windowed implementation installs itself here; without one the
// built-in windowed box is used, and headless, boxes are written to
// standard output.
class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual int show(std::string_view title, std::string_view text, unsigned type) = 0;
};
void set_message_box_backend(MessageBoxBackend* backend);
MessageBoxBackend* message_box_backend();   // null: the built-in one
// The windowing library's own box, or null when the runtime was built
// without one.
MessageBoxBackend* windowed_message_box();

// Title and text are UTF-8. Headless output is "[title] text" and a line
// break, with line breaks inside the text written as they are.
int message_box(std::string_view title, std::string_view text, unsigned type);

}  // namespace zal
