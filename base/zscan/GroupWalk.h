#pragma once

namespace HDF {

// Walks the groups of a scan file as stored, before HDF5 opens the file:
// each object's header, read as HDF5 reads it (every message of every chunk,
// continuation chunks in the order they are named), and for a group the
// B-tree of its names with its keys, the symbol table nodes and its local
// heap of names, or the links its header holds. HDF5 1.10 builds one node per
// step of a local heap's free list while it loads the heap, even for an open
// for writing, where it checks the root group while it opens the file; a
// damaged list that leads back into itself makes that take memory without
// end. It compares the B-tree's keys with the names by strcmp, whatever the
// heap holds. The walk follows every list within its heap and every key and
// name into its heap, and it stops at a ceiling of objects and bytes, so that
// a damaged file cannot make the walk itself take what it guards against.
//
// Links or attributes kept in a fractal heap with a version 2 B-tree (groups
// of more than eight links, objects of many attributes, in the newer format)
// are refused: HDF5 1.10 trusts those structures' headers to the point of
// dividing by their fields, and neither the device nor this program writes
// them.
//
// `descriptor` is the file, open for reading. Throws H5::FileIException
// naming the group whose structure is damaged or the ceiling that was passed.
void CheckGroupStructure(int descriptor);

} // namespace HDF
