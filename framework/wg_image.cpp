/*
 * Draws a sprite over a rectangle of the GUI plane. The rectangle and the sprite's texture span
 * are cut along both axes into matching pieces, a placement function given by the caller moves the
 * corners of each piece to the screen, and the resulting quad goes to the renderer with the
 * matching texture corners. The widget looks its sprite up by name when created, and at render
 * time chooses between a placement turned by its angle and a plain shift with the vertical texture
 * layout. A separate entry point skips the cutting and draws the whole sprite at corners the
 * caller has already placed.
 */
#include "framework/wg_image.h"

#include <algorithm>
#include <string>

#include "engine/core/kq_str.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "framework/wg_minigame.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"

namespace {

// Shown by an image whose sprite is missing.
constexpr const char* IMAGE_FALLBACKSPRITE = "WhiteBackground";
// GUI units across and down the screen.
constexpr float IMAGE_GUISPAN = 256.0f;

WGSprite* image_sprite(const char* name) { return WGSpriteSetManager::getsingleton()->GetSprite(name); }

// Screen pixels a GUI unit spans, across and down; square where no screen is set.
kq_vector2d image_pixelsize()
{
    // On a 640 by 480 screen this gives 2.5 by 1.875 pixels per GUI unit. The 1 by 1 answer for an
    // unset screen keeps the later divisions by it away from zero.
    const int w = kq_screen_getsizex(), h = kq_screen_getsizey();
    return w > 0 && h > 0 ? kq_vector2d(w / IMAGE_GUISPAN, h / IMAGE_GUISPAN) : kq_vector2d(1.0f, 1.0f);
}

// Where an image's pieces are cut along one of its axes, in GUI units from its start, and the
// texture coordinate each cut shows: the sprite's span runs from `from` to `to` (backwards when
// `to` is the smaller), its border widths at the two ends shown `scale` GUI units a texture unit.
struct timageaxis {
    // The two arrays run in parallel: piece i of the axis lies between cuts i and i + 1 and shows
    // the texture between the same two entries.
    float at[4];
    float texture[4];
};

// With length 100, a span from 0 to 0.5, borders of 0.1 and a scale of 200, the cuts fall at 0,
// 20, 80 and 100 and show 0, 0.1, 0.4 and 0.5.
timageaxis image_axis(float length, float from, float to, float border0, float border1, float scale)
{
    // The borders must move inwards from both ends. For a span from 0.5 down to 0 the sign turns,
    // so borders of 0.1 give 0.5, 0.4, 0.1 and 0.
    const float way = to >= from ? 1.0f : -1.0f;
    return {{0.0f, border0 * scale, length - border1 * scale, length}, {from, from + way * border0, to - way * border1, to}};
}

// A quad of the sprite's texture rectangle (left, top, right, bottom) at the corners.
void image_drawquad(WGSprite* sprite, const float rectangle[4], Color color, int render, const kq_vector2d corners[4], float z,
                    WGImageCorners layout)
{
    const float left = rectangle[0], top = rectangle[1], right = rectangle[2], bottom = rectangle[3];
    const kq_vector2d plain[4] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    // Both tables follow the corner order top left, bottom left, bottom right, top right. Here the
    // sprite's top edge, read left to right, runs up the quad's left side, which is the quarter
    // turn anticlockwise.
    const kq_vector2d vertical[4] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
    const kq_vector2d* texture = layout == WG_IMAGE_VERTICALCORNERS ? vertical : plain;
    // The material index is looked up by texture name in the running mini game; with none running,
    // index 0 is used.
    const int material = g_pMiniGame != nullptr ? g_pMiniGame->GetMaterialIndex(sprite->GetTextureName()) : 0;
    kq_render_shader(0, material, color.m_iAlpha, color.m_iRed, color.m_iGreen, color.m_iBlue, render);
    kq_render_begin(KQ_RENDER_BEGINSCREEN);
    for (int k = 0; k < 4; ++k) {
        kq_render_vertex(corners[k].x, corners[k].y, z, 0.0f, 0.0f, 0.0f);
        kq_render_mapchannel(texture[k].x, texture[k].y);
    }
    kq_render_end();
}

// The pieces drawn at the corners their image-local corners take (top left, bottom left, bottom
// right, top right of each piece).
template <class Place>
void image_drawpieces(WGSprite* sprite, float w, float h, WGImageCorners layout, Color color, int render, float z, Place place)
{
    WGImagePiece pieces[WG_IMAGE_MAXPIECES];
    const int count = wg_image_pieces(sprite, w, h, layout, pieces);
    for (int k = 0; k < count; ++k) {
        const WGImagePiece& p = pieces[k];
        // This order has to match the texture tables of image_drawquad, or the piece would show
        // its texture mirrored or twisted.
        const kq_vector2d local[4] = {{p.x0, p.y0}, {p.x0, p.y1}, {p.x1, p.y1}, {p.x1, p.y0}};
        kq_vector2d corners[4];
        for (int c = 0; c < 4; ++c) corners[c] = place(local[c]);
        const float texture[4] = {p.left, p.top, p.right, p.bottom};
        image_drawquad(sprite, texture, color, render, corners, z, layout);
    }
}

} // namespace

int wg_image_pieces(WGSprite* sprite, float w, float h, WGImageCorners layout, WGImagePiece pieces[WG_IMAGE_MAXPIECES])
{
    const WGSpriteBorder& border = sprite->GetBorder();
    const float left = sprite->GetX(), top = sprite->GetY(), right = left + sprite->GetWidth(), bottom = top + sprite->GetHeight();
    const bool vertical = layout == WG_IMAGE_VERTICALCORNERS;
    // A vertical image shows the sprite's height across, its top at the left, and its right side at the top.
    const float across = vertical ? sprite->GetHeight() : sprite->GetWidth(), down = vertical ? sprite->GetWidth() : sprite->GetHeight();
    const kq_vector2d pixel = image_pixelsize();
    // Screen pixels per texture unit, the smaller of the two axes' ratios, so borders that fit in
    // the sprite also fit in the image. A 128 by 64 image of a 0.5 by 0.5 sprite at 2.5 by 1.875
    // pixels gives min(640, 240) = 240. That is 96 GUI units a texture unit across and 128 down,
    // so a border of 0.125 is 12 units wide or 16 high, 30 pixels either way. A sprite without
    // extent gives 0, which avoids the division.
    const float reach = across > 0.0f && down > 0.0f ? std::min(w * pixel.x / across, h * pixel.y / down) : 0.0f;
    const timageaxis x = vertical ? image_axis(w, top, bottom, border.top, border.bottom, reach / pixel.x)
                                  : image_axis(w, left, right, border.left, border.right, reach / pixel.x);
    // Going down a vertical image walks the sprite from its right side to its left, so this span
    // is passed backwards and the borders swap with it.
    const timageaxis y = vertical ? image_axis(h, right, left, border.right, border.left, reach / pixel.y)
                                  : image_axis(h, top, bottom, border.top, border.bottom, reach / pixel.y);
    int count = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A border of width 0 puts two cuts at the same place. Without borders the cuts are 0,
            // 0, length, length on both axes, so only the middle piece is left and the sprite is
            // drawn as one quad.
            if (x.at[i + 1] <= x.at[i] || y.at[j + 1] <= y.at[j]) continue;
            WGImagePiece& p = pieces[count++];
            p = {x.at[i], y.at[j], x.at[i + 1], y.at[j + 1], x.texture[i], y.texture[j], x.texture[i + 1], y.texture[j + 1]};
            // The piece must again hold left, top, right and bottom of the sprite itself, because
            // image_drawquad applies the turn. The y axis carries the sprite's horizontal
            // coordinate and falls with j, so its later cut is the left side.
            if (vertical) p = {p.x0, p.y0, p.x1, p.y1, y.texture[j + 1], x.texture[i], y.texture[j], x.texture[i + 1]};
        }
    return count;
}

// Ignores the sprite's border, so the whole sprite stretches with the corners.
void wg_image_drawquad(WGSprite* sprite, Color color, int render, const kq_vector2d corners[4], float z,
                       WGImageCorners layout)
{
    const float texture[4] = {sprite->GetX(), sprite->GetY(), sprite->GetX() + sprite->GetWidth(), sprite->GetY() + sprite->GetHeight()};
    image_drawquad(sprite, texture, color, render, corners, z, layout);
}

WGImage::WGImage()
{
    m_pSprite = nullptr;
    m_iRotate = 0;
    m_fAngle = 0.0f;
    m_fCurrentAngle = 0.0f;
    m_fAngleStep = 0.0f;
}

WGImage::~WGImage()
{
    // The sprite came from the sprite-set registry, so the pointer is dropped without deleting it.
    m_pSprite = nullptr;
    m_fAngle = m_fCurrentAngle = m_fAngleStep = 0.0f;
}

int WGImage::Create(WGWidgetDesc* desc)
{
    WGWidget::Create(desc);
    // The descriptor has to be a WGImageDesc, since the cast is not checked.
    auto* image = static_cast<WGImageDesc*>(desc);
    m_pSprite = image_sprite(image->sSpriteName.getstrbuffer());
    m_iIsVertical = image->iVertical;
    m_iRotate = image->iRotate;
    const float x = m_fXPos, y = m_fYPos, w = m_fWidth, h = m_fHeight;
    if (m_iIsVertical == 1) {
        // A vertical image gets the middle of its bottom edge as centre and the middle of its top
        // edge as reference point; otherwise they are the middles of the left and right edges.
        // RenderPlain does not use them and turns about the image's middle.
        m_vRotationCenter = kq_vector2d(x + w / 2.0f, y + h);
        m_vRotationVector = kq_vector2d(x + w / 2.0f, y);
    } else {
        m_vRotationCenter = kq_vector2d(x, y + h / 2.0f);
        m_vRotationVector = kq_vector2d(x + w, y + h / 2.0f);
    }
    // A missing sprite does not stop the image from being drawn later, as Render puts the fallback
    // sprite in its place.
    if (m_pSprite == nullptr) return 0;
    m_vInitialPosition = kq_vector2d(x, y);
    m_vInitialDimension = kq_vector2d(w, h);
    return 1;
}

void WGImage::FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index)
{
    const char* name = WGUtils::GetStringFromField(field, ("SpriteName_" + std::to_string(index)).c_str());
    // Index 3 reads SpriteName_3. An absent name becomes an empty string, so the copy never gets a
    // null pointer.
    static_cast<WGImageDesc*>(desc)->sSpriteName.copy(name != nullptr ? name : "");
    WGWidget::FillWidgetDescFromField(field, desc, index);
}

int WGImage::Render()
{
    WGWidget::Render();
    // The fallback is stored, so it is looked up once and a later SetSprite has a sprite to
    // replace.
    if (m_pSprite == nullptr) m_pSprite = image_sprite(IMAGE_FALLBACKSPRITE);
    if (m_pSprite == nullptr || m_iIsVisible == 0) return 1;
    // Turning takes precedence over the vertical layout. The step is added per drawn frame, so a
    // hidden image keeps its angle and the speed follows the frame rate.
    if (m_iRotate == 1) {
        m_fAngle += m_fAngleStep;
        RenderPlain();
    } else if (m_iIsVertical != 0) {
        RenderVertical();
    } else {
        RenderPlain();
    }
    return 1;
}

// The pieces turned by the angle about the image's centre.
void WGImage::RenderPlain()
{
    const float hw = m_fWidth / 2.0f, hh = m_fHeight / 2.0f, cx = m_fXPos + hw, cy = m_fYPos + hh;
    const int angle = kq_eng3d::degtoang(m_fAngle);
    image_drawpieces(m_pSprite, m_fWidth, m_fHeight, WG_IMAGE_PLAINCORNERS, m_oColor, m_iRenderType, m_fZPos, [&](kq_vector2d at) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // The rotation works about the origin, so the corner is first taken relative to the
        // image's middle and moved back afterwards. At angle 0 the local corner (0, 0) ends at the
        // widget's position.
        kq_eng3d::rotatepoint3d(at.x - hw, at.y - hh, 0.0f, 0, 0, angle, &x, &y, &z);
        return kq_vector2d(cx + x, cy + y);
    });
}

// Only shifts the corners; the quarter turn comes from the texture layout, and m_fAngle plays no
// part.
void WGImage::RenderVertical()
{
    image_drawpieces(m_pSprite, m_fWidth, m_fHeight, WG_IMAGE_VERTICALCORNERS, m_oColor, m_iRenderType, m_fZPos,
                     [&](kq_vector2d at) { return kq_vector2d(m_fXPos + at.x, m_fYPos + at.y); });
}

int WGImage::OnEvent(WGEventType event, WGInput::eButtons button)
{
    return WGWidget::OnEvent(event, button) == 1 ? 1 : 0;
}

void WGImage::SetEnabled(int enabled)
{
    WGWidget::SetEnabled(enabled);
    m_iIsEnabled = enabled;
}

void WGImage::SetSprite(kq_string name)
{
    // An image without a sprite ignores the call until Render has given it the fallback. A name
    // differing only in case counts as the one already shown.
    if (m_pSprite == nullptr || kq_str_cmpcase(m_pSprite->GetName(), name.getstrbuffer()) == 0) return;
    m_pSprite = image_sprite(name.getstrbuffer());
}

void WGImage::SetSprite(char* name)
{
    if (m_pSprite == nullptr || kq_str_cmp(m_pSprite->GetName(), name) == 0) return;
    m_pSprite = image_sprite(name);
}
