// SPDX-License-Identifier: MIT
#include "engine/ui/ui_registration.hpp"

#include "engine/data/asset_ref.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite_file.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// Describes the interface's enums and components to the type registry under text names. Enum
// values are paired with strings, and component properties with a getter and a setter, so a write
// through the registry has the same effects as a call in code. registerUiTypes does all the work
// in one pass: the sprite loader, the enums, then the components. Image and Text share their
// Graphic properties through the helper template, which runs before their own are added.
template <class G>
void graphicFields(TypeBuilder<G>& t) {
  // The word "template" is required because the type of t depends on G; without it the compiler
  // would read "<" as a comparison. The accessors are members of Graphic, so G must derive from
  // it.
  t.template property<Color>("color", &Graphic::color, &Graphic::setColor, FieldHint::Color)
      .template property<bool>("raycastTarget", &Graphic::raycastTarget,
                               &Graphic::setRaycastTarget);
}

}  // namespace

// Each enum used as a property type below is registered here ahead of the components. The strings
// are independent of the C++ identifiers: renaming an enumerator leaves its string as it was,
// while editing a string changes the name the registry knows.
void registerUiTypes() {
  SpriteFile::registerLoader();
  registerEnum<CanvasRenderMode>("CanvasRenderMode",
                                 {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                                  {"WorldSpace", CanvasRenderMode::WorldSpace}});
  registerEnum<CanvasScaleMode>("CanvasScaleMode",
                                {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                 {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
  registerEnum<ImageShape>("ImageShape", {{"Rectangle", ImageShape::Rectangle},
                                          {"RoundedRectangle", ImageShape::RoundedRectangle},
                                          {"Circle", ImageShape::Circle}});
  registerEnum<ImageType>("ImageType",
                          {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
  registerEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                          {"Vertical", FillMethod::Vertical},
                                          {"Radial360", FillMethod::Radial360}});
  registerEnum<FillOrigin>("FillOrigin", {{"Default", FillOrigin::Default},
                                          {"Left", FillOrigin::Left},
                                          {"Right", FillOrigin::Right},
                                          {"Bottom", FillOrigin::Bottom},
                                          {"Top", FillOrigin::Top}});
  // Strings are tied to values one by one, so the order of this list does not matter. The order
  // inside the enum itself does, as layoutText computes row and column from the numeric value.
  registerEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                          {"UpperCenter", TextAnchor::UpperCenter},
                                          {"UpperRight", TextAnchor::UpperRight},
                                          {"MiddleLeft", TextAnchor::MiddleLeft},
                                          {"MiddleCenter", TextAnchor::MiddleCenter},
                                          {"MiddleRight", TextAnchor::MiddleRight},
                                          {"LowerLeft", TextAnchor::LowerLeft},
                                          {"LowerCenter", TextAnchor::LowerCenter},
                                          {"LowerRight", TextAnchor::LowerRight}});
  // Text stores no FontStyle. It serves as a property type only, translated to and from a font in
  // the "fontStyle" accessors below.
  registerEnum<FontStyle>("FontStyle",
                          {{"Regular", FontStyle::Regular}, {"Bold", FontStyle::Bold}});

  // The type in angle brackets is the property's value type. It is spelled out because accessors
  // differ in form: some return or take a const reference, others a value.
  registerComponent<Canvas>("Canvas", [](TypeBuilder<Canvas>& t) {
    t.property<CanvasRenderMode>("renderMode", &Canvas::renderMode, &Canvas::setRenderMode)
        .property<int>("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .property<CanvasScaleMode>("scaleMode", &Canvas::scaleMode, &Canvas::setScaleMode)
        .property<Vector2>("referenceResolution", &Canvas::referenceResolution,
                           &Canvas::setReferenceResolution)
        .property<float>("matchWidthOrHeight", &Canvas::matchWidthOrHeight,
                         &Canvas::setMatchWidthOrHeight)
        .property<Vector2>("worldSize", &Canvas::worldSize, &Canvas::setWorldSize)
        .property<bool>("faceCamera", &Canvas::faceCamera, &Canvas::setFaceCamera);
  });

  // Registers the inputs of the element's placement; the rectangle that rect() returns is not a
  // property of its own.
  registerComponent<RectTransform>("RectTransform", [](TypeBuilder<RectTransform>& t) {
    t.property<Vector2>("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property<Vector2>("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property<Vector2>("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property<Vector2>("anchoredPosition", &RectTransform::anchoredPosition,
                           &RectTransform::setAnchoredPosition)
        .property<Vector2>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
  });

  registerComponent<Image>("Image", [](TypeBuilder<Image>& t) {
    graphicFields(t);
    // The sprite is exposed as a reference made of a name and the shared pointer, and the setter
    // takes only the pointer from it. The copiedBy function hands the pointer directly from one
    // image to the other, so both share one sprite and no lookup by name is involved. That matters
    // for a sprite painted in code, whose name is not a path it was loaded from.
    t.property<AssetRef<Sprite>>(
         "sprite",
         [](const Image& x) {
           const auto& s = x.sprite();
           // Where it was loaded from; a sprite painted in code keeps its own name.
           std::string path = Resources::pathOf(s.get());
           // The condition reads as (path is empty and s is set). A loaded sprite gives its path,
           // one without a path gives its name, and with no sprite the path is passed on as it is,
           // so name() is not called on a null pointer.
           return AssetRef<Sprite>(path.empty() && s ? s->name() : path, s);
         },
         [](Image& x, AssetRef<Sprite> s) { x.setSprite(s.shared()); })
        .copiedBy([](Image& to, const Image& from) { to.setSprite(from.sprite()); })
        .property<ImageShape>("shape", &Image::shape, &Image::setShape)
        .property<float>("cornerRadius", &Image::cornerRadius, &Image::setCornerRadius)
        .property<ImageType>("type", &Image::type, &Image::setType)
        .property<FillMethod>("fillMethod", &Image::fillMethod, &Image::setFillMethod)
        .property<FillOrigin>("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin)
        .property<bool>("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise)
        .property<float>("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .property<bool>("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect);
  });

  registerComponent<Text>("Text", [](TypeBuilder<Text>& t) {
    // Adds "raycastTarget" as well, which is how a label, made to let taps through by its
    // constructor, can be told to catch them.
    graphicFields(t);
    // Values pass through the setters and their rules: a fontSize of -5 is stored, and reads back,
    // as 0. The placement setters only mark the layout stale, so filling in a whole label does not
    // lay it out once per property. The outline and shadow setters leave the cached layout alone.
    t.property<std::string>("text", &Text::text, &Text::setText)
        .property<FontStyle>(
            "fontStyle",
            [](const Text& x) {
              // Compares font pointers, so it needs defaultFont to give the same object for a
              // style each time. font() has already replaced a null font by the bold default, so
              // an unset label reads as Bold, and so does one with a custom font; Regular is
              // reported only for the regular default.
              return x.font() == Font::defaultFont(FontStyle::Regular).get() ? FontStyle::Regular
                                                                             : FontStyle::Bold;
            },
            [](Text& x, FontStyle s) { x.setFont(Font::defaultFont(s)); })
        .property<float>("fontSize", &Text::fontSize, &Text::setFontSize)
        .property<TextAnchor>("alignment", &Text::alignment, &Text::setAlignment)
        .property<bool>("wrap", &Text::wrap, &Text::setWrap)
        .property<bool>("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
        .property<float>("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
        .property<bool>("outline", &Text::outline, &Text::setOutline)
        .property<Color>("outlineColor", &Text::outlineColor, &Text::setOutlineColor,
                         FieldHint::Color)
        .property<float>("outlineWidth", &Text::outlineWidth, &Text::setOutlineWidth)
        .property<bool>("shadow", &Text::shadow, &Text::setShadow)
        .property<Color>("shadowColor", &Text::shadowColor, &Text::setShadowColor, FieldHint::Color)
        .property<Vector2>("shadowOffset", &Text::shadowOffset, &Text::setShadowOffset);
  });

  registerComponent<Button>("Button", [](TypeBuilder<Button>& t) {
    // "onClick" is bound to the data member itself, unlike the properties before it, so no setter
    // runs when it is written.
    t.property<bool>("interactable", &Button::interactable, &Button::setInteractable)
        .property<Color>("normalColor", &Button::normalColor, &Button::setNormalColor,
                         FieldHint::Color)
        .property<Color>("pressedColor", &Button::pressedColor, &Button::setPressedColor,
                         FieldHint::Color)
        .property<Color>("disabledColor", &Button::disabledColor, &Button::setDisabledColor,
                         FieldHint::Color)
        .property<float>("pressScale", &Button::pressScale, &Button::setPressScale)
        .field("onClick", &Button::_onClick);
  });
}

}  // namespace engine
