#pragma once

#include "base/lua/report/Container.h"

#include <memory>

namespace Report {

// A web archive: a multipart/related document with the file list that Word
// expects beside the page. The same bytes open as "mht" in a browser and as
// "doc" in Word.
class MHTMLContainer : public MIME::Container {
public:
    // Names the container's main content and its other contents, itself
    // included, relative to the main page, as filelist.xml beside it.
    class FileList : public MIME::Content {
    public:
        explicit FileList(const MIME::Container& container);
        // Rebuilds the list; its location follows the main page, its place in
        // the container stays where it was added.
        bool Prepare() override;

    private:
        const MIME::Container& container_;
    };

    MHTMLContainer();

private:
    std::shared_ptr<FileList> fileList_;
};

} // namespace Report
