#pragma once

#include "base/vis/SceneObjects.h"

#include <vtkActor.h>
#include <vtkDataObject.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkRenderer.h>

#include <memory>
#include <type_traits>

// The model and its scan objects hold each scene object in a field that a
// rebuild replaces; these keep the actor's renderer membership and the
// opacity of image actors consistent across the swap.

namespace SceneObjectField {

// The opacity an image actor keeps across replacement when there was none.
constexpr double DefaultImageOpacity = 0.8;

template <typename T> std::unique_ptr<T> MakeDefault() {
    if constexpr (std::is_same_v<T, Cone>)
        return std::make_unique<Cone>(100.0, 400.0);
    else if constexpr (std::is_default_constructible_v<T>)
        return std::make_unique<T>();
    else
        return nullptr; // cut planes need their axis: callers always hand one in
}

template <typename T> void RemoveActor(T& object, vtkRenderer* renderer) {
    if (renderer != nullptr)
        renderer->RemoveActor(object.GetActor());
}

} // namespace SceneObjectField

// Stores next (or a default object) in field and deletes the old object after
// taking its actor out of the renderer. The new actor is not added: the
// caller decides where it goes.
template <typename T>
void ReplaceSceneObject(std::unique_ptr<T>& field, vtkRenderer* renderer, std::unique_ptr<T> next = nullptr) {
    double opacity = SceneObjectField::DefaultImageOpacity;
    if (field) {
        if (auto* image = vtkImageActor::SafeDownCast(field->GetActor()))
            opacity = image->GetOpacity();
        SceneObjectField::RemoveActor(*field, renderer);
        field.reset();
    }
    field = next ? std::move(next) : SceneObjectField::MakeDefault<T>();
    if (!field)
        return;
    if (auto* image = vtkImageActor::SafeDownCast(field->GetActor()))
        image->SetOpacity(opacity);
}

template <typename T> void RemoveSceneObject(std::unique_ptr<T>& field, vtkRenderer* renderer) {
    if (!field)
        return;
    SceneObjectField::RemoveActor(*field, renderer);
    field.reset();
}

// Poly data the model builds itself, drawn by a GenericPolyData.
inline void SetPolyData(GenericPolyData& object, vtkDataObject* data) {
    object.Connect(); // gives the actor its mapper
    object.GetActor()->GetMapper()->SetInputDataObject(data);
}
