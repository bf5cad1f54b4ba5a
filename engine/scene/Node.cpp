/*
 * Keeps a tree of reference-counted nodes and carries stage changes, displayed opacity and colour,
 * and drawing from parent to child. Adding goes through insertChild and removal through
 * detachChild, which keep _children, _parent and the reference count in step. onEnter and onExit
 * spread the on-stage state and also resume and pause the node's updates, actions and listeners in
 * the Director's managers. Transforms are not cached but computed from position, rotation, scale
 * and anchor on request. Changes only mark the child order as stale; visit sorts before it draws.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>

#include "actions/Action.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/MathUtil.h"
#include "render/Renderer.h"

namespace eng {

namespace {
// Shared by all nodes and never reset. Only the relative order among siblings matters, and a node
// that is added again gets a new number, so it draws last among equal z-orders.
unsigned nextOrderOfArrival = 1;
}  // namespace

Node::Node() = default;

Node::~Node() {
    // Children are released, not cleaned up: by now their stage is over.
    for (Node* child : _children) {
        // A child that someone else still retains lives on, so it must not keep a pointer to this
        // dead parent.
        child->_parent = nullptr;
        child->release();
    }
    Director& director = Director::instance();
    director.getScheduler().unscheduleUpdate(this);
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getEventDispatcher().removeEventListenersForTarget(this);
}

Node* Node::create() { return createAutoreleased(new Node()); }

bool Node::init() { return true; }

// --- tree

void Node::addChild(Node* child) { addChild(child, child->_localZOrder); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    insertChild(child, localZOrder);
    child->_tag = tag;
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    insertChild(child, localZOrder);
    child->_name = name;
}

void Node::insertChild(Node* child, int z) {
    ENG_ASSERT(child != nullptr);
    ENG_ASSERT(child->_parent == nullptr);
    child->retain();
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = nextOrderOfArrival++;
    _children.push_back(child);
    _childrenDirty = true;
    // The look is settled before onEnter runs. 255 and white are the neutral factors, used when
    // this node does not cascade.
    child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
    if (_running) child->onEnter();
}

void Node::detachChild(Node* child, bool cleanup) {
    // onExit and cleanup run game code that may remove siblings (or the child itself),
    // so the child's slot is looked up only afterwards.
    child->retain();
    // The extra retain above keeps the child alive through these two calls, even if they remove it
    // from this node. With cleanup false, its actions and updates stay registered but paused,
    // ready for a later onEnter.
    if (child->_running) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a handler already removed the child, the reference taken by insertChild is gone too, so
    // only the guard reference is released below.
    if (it != _children.end()) {
        child->_parent = nullptr;
        _children.erase(it);
        child->release();
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// The vector is read afresh on each pass because onExit and cleanup may change it; a child they
// add is removed as well.
void Node::removeAllChildren(bool cleanup) {
    while (!_children.empty()) detachChild(_children.back(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// Looks at direct children only and returns the first match in the current vector order, which a
// sort can change. Untagged children carry -1.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) return;
    _localZOrder = z;
    // The sort waits until the next sortAllChildren, so many changes in one frame cost one sort.
    if (_parent) _parent->_childrenDirty = true;
}

void Node::sortAllChildren() {
    if (!_childrenDirty) return;
    // Children with z-orders 0, 0 and -1, added in that order, end up as third, first, second.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _childrenDirty = false;
}

// --- geometry

void Node::setPosition(const Vec2& position) { _position = position; }

void Node::setScale(float scale) { setScale(scale, scale); }
void Node::setScaleX(float scaleX) { _scaleX = scaleX; }
void Node::setScaleY(float scaleY) { _scaleY = scaleY; }

void Node::setScale(float scaleX, float scaleY) {
    // Both go through the virtual setters, so a subclass that overrides setScaleX or setScaleY
    // also sees uniform scaling.
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setRotation(float degrees) { _rotation = degrees; }
void Node::setAnchorPoint(const Vec2& anchor) { _anchorPoint = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size) { _contentSize = size; }

// The box is axis-aligned around the transformed corners. A 100 by 20 node rotated by 90 degrees
// gives a box 20 wide and 100 high. All four corners are compared because rotation or a negative
// scale can make any of them the extreme one.
Rect Node::getBoundingBox() const {
    const Affine t = getNodeToParentTransform();
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(_contentSize.width, 0)),
                             t.apply(Vec2(0, _contentSize.height)),
                             t.apply(Vec2(_contentSize.width, _contentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Affine Node::getNodeToParentTransform() const {
    // translate(position) * rotate(-rotation) * scale * translate(-anchor in points)
    const double radians = degreesToRadians(-static_cast<double>(_rotation));
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const Vec2 anchor = getAnchorPointInPoints();
    Affine t;
    t.a = c * _scaleX;
    t.b = s * _scaleX;
    t.c = -s * _scaleY;
    t.d = c * _scaleY;
    // Chosen so that the anchor lands exactly on the position. With position x 100, width 40,
    // anchor x 0.5, scale 2 and no rotation, tx is 100 - 2 * 20 = 60, and the anchor at 20 maps to
    // 2 * 20 + 60 = 100.
    t.tx = _position.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = _position.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left because its transform applies after those below it.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

// --- look

void Node::setOpacity(uint8_t opacity) {
    _opacity = opacity;
    // Uses the parent's displayed value, which already includes the ancestors that cascade into
    // it.
    uint8_t parentOpacity = (_parent && _parent->_cascadeOpacity) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Integer division rounds down: 128 under a parent at 128 shows as 16384 / 255 = 64. A parent
    // value of 255 leaves the opacity unchanged.
    _displayedOpacity = static_cast<uint8_t>(static_cast<unsigned>(_opacity) * parentOpacity / 255);
    onDisplayedLookChanged();
    // Without cascading, the children do not depend on this value, so the walk stops here.
    if (_cascadeOpacity)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setColor(const Color3B& color) {
    _color = color;
    Color3B parentColor = (_parent && _parent->_cascadeColor) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = Color3B(static_cast<uint8_t>(_color.r * parentColor.r / 255),
                              static_cast<uint8_t>(_color.g * parentColor.g / 255),
                              static_cast<uint8_t>(_color.b * parentColor.b / 255));
    onDisplayedLookChanged();
    if (_cascadeColor)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    _cascadeOpacity = enabled;
    // Switching off recomputes the children against 255, which takes this node's share out of them
    // again.
    for (Node* child : _children) child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    _cascadeColor = enabled;
    for (Node* child : _children) child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// --- update, actions, pausing

void Node::scheduleUpdate() { Director::instance().getScheduler().scheduleUpdate(this, !_running || _paused); }

void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

bool Node::isUpdateScheduled() const { return Director::instance().getScheduler().isScheduled(this); }

void Node::update(float) {}

Action* Node::runAction(Action* action) {
    ENG_ASSERT(action != nullptr);
    // An action given to a node that is off stage or paused is added paused; the resume in onEnter
    // starts it.
    Director::instance().getActionManager().addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAction(Action* action) { Director::instance().getActionManager().removeAction(action); }

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }

size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().numberOfRunningActionsInTarget(this);
}

void Node::pause() {
    _paused = true;
    Director& d = Director::instance();
    d.getScheduler().pauseTarget(this);
    d.getActionManager().pauseTarget(this);
    d.getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    _paused = false;
    Director& d = Director::instance();
    d.getScheduler().resumeTarget(this);
    d.getActionManager().resumeTarget(this);
    d.getEventDispatcher().resumeEventListenersForTarget(this);
}

void Node::cleanup() {
    Director& d = Director::instance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleUpdate(this);
    d.getEventDispatcher().removeEventListenersForTarget(this);
    // Iterates over a copy, since an overridden cleanup may change _children and invalidate the
    // iterators.
    for (Node* child : std::vector<Node*>(_children)) child->cleanup();
}

// --- stage

void Node::onEnter() {
    // Set before the loop, so that a child added by a handler is entered at once by insertChild.
    // The loop skips children that are already running or have moved to another parent.
    _running = true;
    for (Node* child : std::vector<Node*>(_children))
        if (!child->_running && child->_parent == this) child->onEnter();
    // Also clears a pause made while the node was off stage.
    resume();
}

void Node::onExit() {
    pause();
    // Cleared before the children leave, so insertChild does not enter a child added by their
    // onExit.
    _running = false;
    for (Node* child : std::vector<Node*>(_children))
        if (child->_running) child->onExit();
}

// --- drawing

void Node::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!_visible) return;
    const Affine transform = parentTransform * getNodeToParentTransform();
    // Must come before the loops: the first stops at the first child with a non-negative z-order.
    // Z-orders -1, 0 and 2 draw as -1, this node, 0, 2.
    sortAllChildren();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform);
}

void Node::draw(Renderer&, const Affine&) {}

}  // namespace eng
