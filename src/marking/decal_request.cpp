/*
 * Fills the game's decal record from one stroke and its style, leaving the struct's defaults in
 * the other fields.
 */
#include "marking/decal_request.hpp"

namespace marrowick {
namespace {

constexpr float kHeightAboveStroke = 0.5f;

}  // namespace

DecalRequest make_decal_request(const Stroke& stroke, MarkStyle style) {
    DecalRequest request;
    request.setting = stroke.hash;
    request.x = stroke.x;
    request.y = stroke.y;
    request.z = stroke.z + kHeightAboveStroke;
    // A line along (1, 0) gets (0, -1), the side to which make_strokes puts its positive offsets.
    request.across_x = stroke.dy;
    request.across_y = -stroke.dx;
    request.length = stroke.length;
    if (style == MarkStyle::Taken) {
        request.red = 0.0f;
        request.green = 0.8f;
        request.blue = 0.2f;
    } else {
        request.red = 0.15f;
        request.green = 0.5f;
        request.blue = 1.0f;
    }
    return request;
}

}  // namespace marrowick
