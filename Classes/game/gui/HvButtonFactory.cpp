#include "game/gui/HvButtonFactory.h"

#include "KrAppSettings.h"
#include "game/gui/HvGuiIcons.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/MenuItem.h"

namespace {
const char* const kTextButtonPicture = "gui/button_orange.png";
// The share of the picture's width a label may take: the rest is the rounded ends and
// their outline.
constexpr float kTextRoom = 0.84f;

// A label as tall as the style asks; a text too long for that (English runs up to about
// twice as wide as Chinese) is made smaller instead of running over the button's ends.
void fitLabel(eng::Label* label, const eng::Size& picture, const HvTextButtonStyle& style, float shrink) {
    const eng::Size text = label->getContentSize();
    if (text.height <= 0) return;
    float scale = picture.height * style.labelHeight * shrink / text.height;
    const float room = picture.width * kTextRoom * shrink;
    if (text.width * scale > room) scale = room / text.width;
    label->setScale(scale);
}

// One picture of a text button: the sprite filling the node from (0, 0), the label on it.
eng::Node* makeTextPicture(const char* text, const HvTextButtonStyle& style, float labelY, float shrink) {
    eng::Node* node = eng::Node::create();
    eng::Label* label = eng::Label::createWithTTF(text, KrAppSettings::FONT_PATH_TTF, style.fontSize);
    eng::Sprite* picture = eng::Sprite::create(kTextButtonPicture);
    const eng::Size p = picture->getContentSize();
    picture->setPosition(p.width * 0.5f, p.height * 0.5f);
    label->setPosition(p.width * 0.5f, p.height * labelY);
    fitLabel(label, p, style, shrink);
    if (style.labelName) label->setName(style.labelName);
    node->addChild(picture);
    node->addChild(label);
    picture->setScale(picture->getScale() * shrink);
    node->setContentSize(eng::Size(p.width * picture->getScaleX(), p.height * picture->getScaleY()));
    return node;
}

eng::Sprite* makeIconSprite(const std::string& file, const eng::Rect& cell, bool flippedX) {
    // A cell of zero width stands for the whole file; the short createIconButton() relies on this
    // by passing an empty Rect.
    eng::Sprite* sprite = cell.size.width > 0 ? eng::Sprite::create(file, cell) : eng::Sprite::create(file);
    sprite->setAnchorPoint(eng::Vec2(0, 0));
    sprite->setFlippedX(flippedX);
    return sprite;
}
}  // namespace

namespace HvButtonFactory {

eng::MenuItem* createTextButton(const char* text, int tag, const HvTextButtonStyle& style,
                                std::function<void(eng::MenuItem*)> callback) {
    // The two pictures share no nodes, so a later change of text has to be made in both labels.
    eng::Node* normal = makeTextPicture(text, style, style.labelY, 1.0f);
    eng::Node* selected = makeTextPicture(text, style, style.labelYSelected, 0.9f);
    eng::MenuItem* item = eng::MenuItem::create(normal, selected, std::move(callback));
    item->setTag(tag);
    return item;
}

void setTextButtonText(eng::MenuItem* item, const std::string& text, const HvTextButtonStyle& style) {
    const float shrinks[] = {1.0f, 0.9f};
    eng::Node* pictures[] = {item->getNormalImage(), item->getSelectedImage()};
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) continue;
        eng::Label* label = nullptr;
        eng::Sprite* picture = nullptr;
        for (eng::Node* child : pictures[i]->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(child))
                label = l;
            else if (auto* p = dynamic_cast<eng::Sprite*>(child))
                picture = p;
        }
        if (!label || !picture) continue;
        label->setString(text);
        fitLabel(label, picture->getContentSize(), style, shrinks[i]);
    }
}

eng::MenuItem* createIconButton(const std::string& file, const eng::Rect& cell, bool flippedX,
                                std::function<void(eng::MenuItem*)> callback) {
    eng::Sprite* normal = makeIconSprite(file, cell, flippedX);
    const eng::Size size = normal->getContentSize();
    // The item lays each picture into its box from (0, 0); the pressed sprite sits in a
    // holder of the full size so that it can shrink around the centre.
    eng::Node* selected = eng::Node::create();
    selected->setContentSize(size);
    eng::Sprite* shrunk = makeIconSprite(file, cell, flippedX);
    shrunk->setScale(0.9f);
    // Half of the lost tenth goes to each side: a 96-pixel icon shrinks to 86.4 and starts at 4.8.
    shrunk->setPosition(size.width * 0.05f, size.height * 0.05f);
    selected->addChild(shrunk);
    return eng::MenuItem::create(normal, selected, std::move(callback));
}

eng::MenuItem* createIconButton(const std::string& file, std::function<void(eng::MenuItem*)> callback) {
    return createIconButton(file, eng::Rect(), false, std::move(callback));
}

eng::MenuItem* createCloseButton(int tag, std::function<void(eng::MenuItem*)> callback) {
    eng::MenuItem* item = createIconButton(HvGuiIcons::SHEET, HvGuiIcons::CLOSE, false, std::move(callback));
    // The item's content size ignores its scale, so this gives the wanted height directly,
    // whatever the cell's size in pixels.
    item->setScale(KrAppSettings::visibleSize().height * 0.07f / item->getContentSize().height);
    item->setTag(tag);
    return item;
}

}  // namespace HvButtonFactory
