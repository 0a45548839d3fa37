#pragma once

namespace H5 {
class H5File;
}

namespace HDF {

// Walks the groups of a scan file as stored, before HDF5 looks up a name in
// any of them: each group's object header, the B-tree of its names, the
// symbol table nodes and its local heap of names. HDF5 1.10 builds one node
// per step of a local heap's free list while it loads the heap; a damaged
// list that leads back into itself makes a single name lookup take memory
// without end. The walk follows every list within its heap and refuses a file
// with such a list, and it stops at a ceiling of objects and bytes, so that a
// damaged file cannot make the walk itself take what it guards against.
//
// Groups of the newer format (version 2 object headers, links in the header or
// in a fractal heap) have no local heap: their headers are taken as they are,
// and their members are not walked.
//
// Throws H5::FileIException naming the group whose structure is damaged or the
// ceiling that was passed.
void CheckGroupStructure(const H5::H5File& file);

} // namespace HDF
