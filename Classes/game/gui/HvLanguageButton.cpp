/*
 * A two-state toggle whose states stand for the two languages of the texts. Both pictures are the
 * same blank disc, told apart by the label written on each. The starting state comes from the
 * settings, and a later change goes back into them before the listener is told.
 */
#include "game/gui/HvLanguageButton.h"

#include <algorithm>
#include <new>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "game/gui/HvGuiIcons.h"
#include "text/Label.h"
#include "ui/Widget.h"

namespace {
using hangets::texts::Language;

// The text on the disc, as tall as the other toggles' glyphs; the disc's face is about
// 0.7 of the cell wide, and "EN" must stay inside it.
void addText(eng::ImageView* image, Language language) {
    // Read from the given language's own table, not the current one, so neither label needs
    // rewriting after a switch.
    eng::Label* label =
        eng::Label::createWithTTF(hangets::texts::table(language).languageSwitch, KrAppSettings::FONT_PATH_TTF, 48);
    label->enableOutline(eng::Color4B(42, 26, 16, 255), 3);
    const eng::Size cell = image->getContentSize();
    const eng::Size text = label->getContentSize();
    // The tighter limit wins. In a 96 by 96 cell, a text 100 wide and 60 high could take 0.96 by
    // height but only about 0.595 by width.
    if (text.width > 0 && text.height > 0)
        label->setScale(std::min(cell.height * 0.6f / text.height, cell.width * 0.62f / text.width));
    label->setPosition(cell.width * 0.5f, cell.height * 0.5f);
    image->addChild(label);
    // The text shows and hides with its disc.
    image->setCascadeOpacityEnabled(true);
}
}  // namespace

HvLanguageButton* HvLanguageButton::create() {
    HvLanguageButton* button = new (std::nothrow) HvLanguageButton();
    if (!button) return nullptr;
    return eng::createAutoreleased(button, eng::ImageView::create(HvGuiIcons::SHEET),
                                   eng::ImageView::create(HvGuiIcons::SHEET));
}

bool HvLanguageButton::init(eng::ImageView* inactiveImage, eng::ImageView* activeImage) {
    if (!inactiveImage || !activeImage) return false;
    // The cell must be cut out before addText, which measures the picture to fit and centre its
    // label.
    inactiveImage->setTextureRect(HvGuiIcons::PLAIN);
    activeImage->setTextureRect(HvGuiIcons::PLAIN);
    addText(inactiveImage, Language::Zh);
    addText(activeImage, Language::En);
    if (!HvStateButton::init(inactiveImage, activeImage)) return false;
    setIsActive(KrAppSettings::instance()->language() == Language::En);
    return true;
}

void HvLanguageButton::onStateChange() {
    KrAppSettings* settings = KrAppSettings::instance();
    const Language chosen = _isActive ? Language::En : Language::Zh;
    // A state that matches the stored language, such as the one init sets, neither writes the
    // settings nor calls the listener.
    if (chosen == settings->language()) return;
    settings->setLanguage(chosen);
    if (_onChange) _onChange();
}
