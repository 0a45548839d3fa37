#pragma once

namespace MIREL {

class RZVKFReaderWriter;

// Gives the reader-writer the readers of the older files: ".BAR" and ".BST"
// memory images, ".RD" and ".XRD" text exports and ".SRD" exports.
void InstallLegacyReaders(RZVKFReaderWriter& readerWriter);

} // namespace MIREL
