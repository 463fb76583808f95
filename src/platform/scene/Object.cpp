/*
 * Gives each object, copies included, its own token, emptied on destruction.
 */
#include "platform/scene/Object.h"

namespace tb {

Object::Object() : token_(std::make_shared<Object*>(this)) {}
Object::Object(const Object&) : token_(std::make_shared<Object*>(this)) {}
Object::~Object() { *token_ = nullptr; }

}  // namespace tb
