#pragma once

#include <wx/string.h>

// Writes the name and the comment that the project page gives the scan open
// in the analysis page, so that another writer's save of its file meets the
// same questions as that page's own saves. One writer is in place at a time;
// without one (kd-tool, tests) the page writes the file itself.
class OpenScanWriter {
public:
    enum class Written {
        written,
        told, // the writer told the user what became of it: the page adds nothing
        failed,
    };
    virtual ~OpenScanWriter() = default;
    // The file at path is the open scan's.
    virtual bool IsOpen(const wxString& path) const = 0;
    virtual Written WriteScanName(const wxString& name) = 0;
    virtual Written WriteComment(const wxString& text) = 0;

    // The writer in place; null without one.
    static OpenScanWriter* Current();
    // The writer answers for the open scan while this lives.
    class InPlace {
    public:
        explicit InPlace(OpenScanWriter& writer);
        ~InPlace();
        InPlace(const InPlace&) = delete;
        InPlace& operator=(const InPlace&) = delete;

    private:
        OpenScanWriter* previous_;
    };
};
