/*
 * A label that checks the store on every update and shows itself while changes remain unsaved.
 */
#include "game/gui/HvSaveNotice.h"

#include <new>

#include "KrAppSettings.h"
#include "KrTexts.h"
#include "storage/UserDefault.h"
#include "text/Label.h"

HvSaveNotice* HvSaveNotice::create(float height) {
    return eng::createAutoreleased(new (std::nothrow) HvSaveNotice(), height);
}

bool HvSaveNotice::init(float height) {
    if (!eng::Node::init()) return false;
    _label = eng::Label::createWithTTF(hangets::texts::current().progressNotSaved, KrAppSettings::FONT_PATH_TTF, 32);
    _label->setTextColor(eng::Color4B(255, 64, 48, 255));
    _label->enableOutline(eng::Color4B(40, 0, 0, 255), 2);
    if (_label->getContentSize().height > 0) _label->setScale(height / _label->getContentSize().height);
    addChild(_label);
    // Sets the label's visibility at once, so that it does not appear wrongly before the first
    // scheduled update.
    update(0);
    scheduleUpdate();  // a save may fail, or work again, while the screen is up
    return true;
}

// Only the label is hidden, not this node, which goes on updating and can show it again.
void HvSaveNotice::update(float) { _label->setVisible(eng::UserDefault::instance().hasUnsavedChanges()); }

bool HvSaveNotice::isShown() const { return _label->isVisible(); }
