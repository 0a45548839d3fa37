#pragma once

#include "ReferenceScript.h"

#include <json/value.h>
#include <json/writer.h>

#include <vtkActor.h>
#include <vtkAlgorithm.h>
#include <vtkAssembly.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkTransformFilter.h>
#include <vtkVectorText.h>

#include <fstream>
#include <initializer_list>
#include <string>

// Poly data, actors and assemblies as JSON for the Python reference
// (tests/base/vis/markers_rulers_reference.py).

inline Json::Value Array(std::initializer_list<Json::Value> values) {
    Json::Value a(Json::arrayValue);
    for (const auto& v : values)
        a.append(v);
    return a;
}

inline Json::Value Triple(const double v[3]) {
    Json::Value a(Json::arrayValue);
    for (int i = 0; i < 3; ++i)
        a.append(v[i]);
    return a;
}

inline Json::Value DumpCells(vtkCellArray* cells) {
    Json::Value list(Json::arrayValue);
    if (!cells)
        return list;
    vtkNew<vtkIdList> ids;
    for (cells->InitTraversal(); cells->GetNextCell(ids);) {
        Json::Value cell(Json::arrayValue);
        for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i)
            cell.append(static_cast<Json::Int64>(ids->GetId(i)));
        list.append(cell);
    }
    return list;
}

// {"points", "lines", "polys"}.
inline Json::Value DumpPolyData(vtkPolyData* data) {
    Json::Value dump(Json::objectValue);
    dump["points"] = Json::Value(Json::arrayValue);
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i)
        dump["points"].append(Triple(data->GetPoint(i)));
    dump["lines"] = DumpCells(data->GetLines());
    dump["polys"] = DumpCells(data->GetPolys());
    return dump;
}

// The poly data an actor draws, its pipeline brought up to date.
inline vtkPolyData* DrawnPolyData(vtkActor* actor) {
    vtkAlgorithm* source = actor->GetMapper()->GetInputAlgorithm();
    source->Update();
    return vtkPolyData::SafeDownCast(source->GetOutputDataObject(0));
}

// A label: {"color", "text", "position", "matrix" (its shaping transform, row
// by row)}; a line part: {"color", "width"} and its poly data.
inline Json::Value DumpActor(vtkActor* actor) {
    Json::Value dump(Json::objectValue);
    if (auto* shaped = vtkTransformFilter::SafeDownCast(actor->GetMapper()->GetInputAlgorithm())) {
        dump["text"] = vtkVectorText::SafeDownCast(shaped->GetInputAlgorithm())->GetText();
        dump["position"] = Triple(actor->GetPosition());
        dump["matrix"] = Json::Value(Json::arrayValue);
        vtkMatrix4x4* m = vtkLinearTransform::SafeDownCast(shaped->GetTransform())->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                dump["matrix"].append(m->GetElement(r, c));
    } else {
        dump = DumpPolyData(DrawnPolyData(actor));
        dump["width"] = actor->GetProperty()->GetLineWidth();
    }
    dump["color"] = Triple(actor->GetProperty()->GetColor());
    return dump;
}

inline Json::Value DumpAssembly(vtkAssembly* assembly) {
    Json::Value parts(Json::arrayValue);
    vtkProp3DCollection* collection = assembly->GetParts();
    for (int i = 0; i < collection->GetNumberOfItems(); ++i)
        parts.append(DumpActor(vtkActor::SafeDownCast(collection->GetItemAsObject(i))));
    return parts;
}

// Cases of {"object", "params", "dump"} handed to the reference, which
// recomputes each case from its object and parameters.
class ReferenceCases {
public:
    void Add(const std::string& name, const std::string& object, const Json::Value& params,
             const Json::Value& dump) {
        Json::Value& c = cases_[name];
        c["object"] = object;
        c["params"] = params;
        c["dump"] = dump;
    }
    // True when the reference agrees with every case; it prints what differs.
    bool Check() const {
        const ScratchFolder scratch;
        Json::StreamWriterBuilder builder;
        builder["precision"] = 17;
        std::ofstream(scratch.Path() / "cases.json") << Json::writeString(builder, cases_);
        return RunReference("markers_rulers_reference.py", scratch.Path());
    }

private:
    Json::Value cases_{Json::objectValue};
};
