/*
 * Decides from the marks of the last rebuild which rulers have to be built again, and hands the
 * rulers' assemblies to two renderers or takes them back. Rebuild touches no renderer, so the
 * caller goes round it: RemoveFrom while the old assemblies are still held, then Rebuild, then
 * AddTo.
 */
#include "base/model/ScaleSet.h"

#include <vtkRenderer.h>

#include <initializer_list>

void ScaleSet::Rebuild(const Marks& marks) {
    // A ruler is renewed only when the marks it shows changed: a scan of
    // another length keeps the depth rulers, another visible depth the
    // length rulers.
    const auto changed = [&](auto Marks::*mark) { return !built_ || (*built_).*mark != marks.*mark; };
    // A change of units sets both flags below, so it renews all six rulers.
    const bool units = changed(&Marks::imperial);
    const bool depthMarks = units || changed(&Marks::depth);
    const bool lengthMarks = units || changed(&Marks::length);
    // With 24 B-scans there are 4 ticks and size 20, with 25 there are 5 and size 30; from 5 to 9
    // ticks the size stays, so only the top view is renewed.
    const bool labelSize = !built_ || DepthLabelSize(built_->ticks) != DepthLabelSize(marks.ticks);
    if (depthMarks) {
        quickScanDepth.Rebuild(marks.imperial, marks.depth);
        imageScanDepthVertical.Rebuild(marks.imperial, marks.depth);
        depth.Rebuild(marks.imperial, marks.depth);
    }
    if (lengthMarks)
        quickScanLength.Rebuild(marks.length, marks.imperial);
    if (lengthMarks || changed(&Marks::ticks))
        topView.Rebuild(marks.ticks, marks.length, marks.imperial);
    if (depthMarks || labelSize)
        imageScanDepthHorizontal.Rebuild(DepthLabelSize(marks.ticks), marks.imperial, marks.depth);
    // Stored last, because changed() compares with the earlier marks until here.
    built_ = marks;
}

void ScaleSet::RemoveFrom(vtkRenderer* renderer2D, vtkRenderer* renderer3D) {
    for (vtkRenderer* renderer : {renderer2D, renderer3D}) {
        if (renderer == nullptr)
            continue;
        for (const Scale* scale :
             std::initializer_list<const Scale*>{&quickScanDepth, &quickScanLength, &topView,
                                                 &imageScanDepthHorizontal, &imageScanDepthVertical, &depth})
            renderer->RemoveViewProp(scale->GetAssembly());
    }
}

void ScaleSet::AddTo(vtkRenderer* renderer2D, vtkRenderer* renderer3D) {
    if (renderer2D != nullptr)
        for (const Scale* scale :
             std::initializer_list<const Scale*>{&quickScanLength, &quickScanDepth, &imageScanDepthHorizontal,
                                                 &imageScanDepthVertical, &topView})
            renderer2D->AddViewProp(scale->GetAssembly());
    if (renderer3D != nullptr) {
        renderer3D->AddViewProp(topView.GetAssembly());
        renderer3D->AddViewProp(depth.GetAssembly());
    }
}
