#pragma once
// Typing a text into the window that has the keyboard focus, as a button of the mouse asks
// for it. On X11 this goes through XTest; sessions that do not allow one program to type
// into another (Wayland without X, no display) answer false and say why through the log.
#include <QString>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace plat {

class TextTyper {
public:
    using LogFn = std::function<void(const QString&)>;

    virtual ~TextTyper() = default;
    // True when every character was handed to the focused window.
    virtual bool TypeText(const QString& text) = 0;

    bool TypeUtf16(std::u16string_view text) {
        return TypeText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
    bool TypeUtf8(std::string_view text) {
        return TypeText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
};

// The session's typer: X11 (also an X server of a Wayland session, which reaches X
// clients only). The display is opened on first use; DISPLAY names it.
std::unique_ptr<TextTyper> MakeSessionTextTyper(TextTyper::LogFn log = {});

// For tests: records the texts; typing without a prior AllowTyping() aborts the program,
// so a test that reaches this service unasked fails.
class FakeTextTyper final : public TextTyper {
public:
    void AllowTyping(bool answer = true) {
        allowed_ = true;
        answer_ = answer;
    }
    bool TypeText(const QString& text) override;
    const std::vector<QString>& Typed() const { return typed_; }

private:
    bool allowed_ = false;
    bool answer_ = true;
    std::vector<QString> typed_;
};

}  // namespace plat
