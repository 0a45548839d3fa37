"""Writes small damaged scan files that DamagedScanTest reads: copies of good
fixtures of tools/make_zscan.py changed with h5py, or with a byte patch where
HDF5 itself refuses to write the damage. Each file is a few kilobytes but
declares what would take gigabytes or breaks a record layout.

    make_damaged_zscan.py FIXTURES OUTDIR
"""
import os
import re
import shutil
import struct
import sys
import zlib

import h5py
import numpy as np

FIXTURES, OUT = sys.argv[1], sys.argv[2]
SWEEP = "Measuring/RawData/X/1"


def copy(fixture, name):
    path = os.path.join(OUT, name + ".zscan")
    shutil.copyfile(os.path.join(FIXTURES, fixture), path)
    return path


def redeclare(path, dataset, shape, dtype, chunks):
    """Replaces the dataset by one of the shape that stores nothing: HDF5
    reads such a dataset as its fill value."""
    with h5py.File(path, "r+") as f:
        del f[dataset]
        f.create_dataset(dataset, shape=shape, dtype=dtype, chunks=chunks)


def every_bscan(path, shape):
    with h5py.File(path, "r+") as f:
        for axis in ("X", "Y"):
            for sweep in f["Measuring/RawData"][axis].values():
                for channel in ("TX1RX1", "TX2RX1", "TX2RX2", "TX2RX3", "TX3RX3"):
                    del sweep[channel]
                    sweep.create_dataset(channel, shape=shape, dtype="<i2", chunks=(256, 256))


def restore_chunk(path, dataset, stored, filter_mask=0, **filters):
    """Replaces the dataset by one of its shape and type whose one chunk holds
    the given stored bytes, written raw: HDF5 takes such a chunk as it is."""
    with h5py.File(path, "r+") as f:
        shape, dtype = f[dataset].shape, f[dataset].dtype
        del f[dataset]
        new = f.create_dataset(dataset, shape=shape, dtype=dtype, chunks=shape, **filters)
        new.id.write_direct_chunk((0,) * len(shape), stored, filter_mask)


def patch_member_offset(path, member, old, new):
    """Moves a compound member far outside its record. HDF5 refuses to create
    such a type, so the stored datatype message is patched: in its oldest
    form a member's name is padded to eight bytes and followed by its 32-bit
    offset."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    name = member.encode() + b"\0"
    name += b"\0" * (-len(name) % 8)
    stored = name + struct.pack("<I", old)
    count = data.count(stored)
    if count == 0:
        sys.exit("no datatype message with member %s at %d in %s" % (member, old, path))
    data = data.replace(stored, name + struct.pack("<I", new))
    with open(path, "wb") as f:
        f.write(data)


def patch_chunk(path, samples, ascans, new_ascans):
    """Widens the stored chunk of the first B-scan of samples x ascans: its
    layout message (version 3, chunked, rank 2 + 1, the chunk's address, then
    the chunk's dimensions and the element size) is patched, as HDF5 refuses
    to create a chunk wider than a dataset of fixed size."""
    with open(path, "rb") as f:
        data = f.read()
    pattern = re.compile(re.escape(b"\x03\x02\x03") + b"(.{8})" + re.escape(struct.pack("<III", samples, ascans, 2)),
                         re.DOTALL)
    match = pattern.search(data)
    if not match:
        sys.exit("no chunked layout of %d x %d in %s" % (samples, ascans, path))
    patched = b"\x03\x02\x03" + match.group(1) + struct.pack("<III", samples, new_ascans, 2)
    with open(path, "wb") as f:
        f.write(data[:match.start()] + patched + data[match.end():])


def patch_integer_size(path, dataset, size):
    """Declares the dataset's 16-bit integers size bytes wide, as a damaged
    byte can: the first 16-bit integer datatype message (version 1, integer,
    signed, 2 bytes, offset 0, precision 16) after the dataset's object header
    gets the new size."""
    with h5py.File(path, "r") as f:
        header = h5py.h5o.get_info(f[dataset].id).addr
    with open(path, "rb") as f:
        data = f.read()
    message = b"\x10\x08\x00\x00" + struct.pack("<I", 2) + struct.pack("<HH", 0, 16)
    at = data.find(message, header)
    if at < 0:
        sys.exit("no 16-bit integer type after the header of %s in %s" % (dataset, path))
    patched = b"\x10\x08\x00\x00" + struct.pack("<I", size) + struct.pack("<HH", 0, 16)
    with open(path, "wb") as f:
        f.write(data[:at] + patched + data[at + len(message):])


def patch_heap(path, change):
    """Damages the stored text of the root's variable-length attribute
    "Version": change(data, reference, collection) patches the file's bytes,
    given where the text's stored reference (length, collection address from
    the user block's end, object index) and its global heap collection lie."""
    with h5py.File(path, "r") as f:
        text = f.attrs["Version"]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    collection = data.find(b"GCOL\x01")
    reference = data.find(struct.pack("<IQI", len(text.encode()), collection - 512, 1))
    if collection < 0 or reference < 0:
        sys.exit("no heap reference of %r in %s" % (text, path))
    change(data, reference, collection)
    with open(path, "wb") as f:
        f.write(data)


def free_space_of_size_zero(data, reference, collection):
    """The collection's free space (object index 0) gets size 0: HDF5 1.10
    then steps on the spot while it walks the collection."""
    at = collection + 16
    while struct.unpack_from("<H", data, at)[0] != 0:
        at += 16 + (struct.unpack_from("<Q", data, at + 8)[0] + 7) // 8 * 8
    struct.pack_into("<Q", data, at + 8, 0)


def free_list_into_itself(path, names):
    """Makes the free list of the local heap that holds the given member names
    of a group lead back into itself: its first free block names itself as
    the next. A local heap is "HEAP", version 0, three reserved bytes, the
    data segment's size, the offset of the first free block and the segment's
    address; a free block holds the offset of the next one and its size."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(b"HEAP\0")
    while at >= 0:
        size, free, address = struct.unpack_from("<QQQ", data, at + 8)
        segment = data[512 + address:512 + address + size]
        if all(name.encode() + b"\0" in segment for name in names) and free != 1:
            struct.pack_into("<Q", data, 512 + address + free, free)
            with open(path, "wb") as f:
                f.write(data)
            return
        at = data.find(b"HEAP\0", at + 1)
    sys.exit("no local heap with a free list that holds %r in %s" % (names, path))


def text_of_two_gigabytes(data, reference, collection):
    struct.pack_into("<I", data, reference, 2 ** 31)


os.makedirs(OUT, exist_ok=True)
redeclare(copy("latest_quick.zscan", "bscan_square"), SWEEP + "/TX1RX1", (16384, 16384), "<i2", (256, 256))
redeclare(copy("latest_quick.zscan", "bscan_tall"), SWEEP + "/TX1RX1", (2 ** 27, 2), "<i2", (4096, 2))
redeclare(copy("latest_quick.zscan", "bscan_long"), SWEEP + "/TX1RX1", (16, 2 ** 20), "<i2", (16, 4096))
every_bscan(copy("latest_8x8.zscan", "bscans_over_budget"), (4096, 16384))
redeclare(copy("latest_rich.zscan", "preview_gigabyte"), "Images/32x32", (2 ** 30,), "u1", (2 ** 20,))
redeclare(copy("latest_quick.zscan", "em_records_million"), SWEEP + "/SensorEM", (10 ** 7,),
          np.dtype([("Status", "<u4")] + [("V%d" % i, "<i4") for i in range(20)]), (4096,))
redeclare(copy("latest_quick.zscan", "temp_records_million"), SWEEP + "/SensorTemp", (10 ** 7,),
          np.dtype([("Temp_Delay", "<f4"), ("Temp_Board", "<f4"), ("SampleTimeActual", "<f4")]), (4096,))
with h5py.File(copy("latest_quick.zscan", "em_records_packed"), "r+") as f:
    del f[SWEEP + "/SensorEM"]
    f[SWEEP + "/SensorEM"] = np.zeros(4, dtype=[("Status", "<u4"), ("S1_X_re", "<i4")])
patch_member_offset(copy("latest_quick.zscan", "em_member_outside"), "T_Z3X4", 80, 1073741840)
patch_member_offset(copy("v1.0.0.0.zscan", "properties_member_outside"), "Duration", 32, 1073741840)
patch_chunk(copy("latest_quick.zscan", "bscan_chunk_wider"), 16, 13, 262157)
patch_integer_size(copy("latest_quick.zscan", "bscan_huge_integers"), SWEEP + "/TX1RX1", 16777232)
patch_heap(copy("variable_length_strings.zscan", "heap_free_space_zero"), free_space_of_size_zero)
patch_heap(copy("variable_length_strings.zscan", "heap_text_huge"), text_of_two_gigabytes)
restore_chunk(copy("latest_quick.zscan", "bscan_chunk_short"), SWEEP + "/TX1RX1", b"\x01" * 10)
# The chunk's filter mask says its one filter was skipped, as a damaged mask
# or filter message can: HDF5 then takes the stored bytes as the samples.
restore_chunk(copy("latest_quick.zscan", "bscan_chunk_filter_skipped"), SWEEP + "/TX1RX1", b"\x01" * 10, 1,
              compression="gzip", compression_opts=6)
restore_chunk(copy("latest_quick.zscan", "temp_records_chunk_short"), SWEEP + "/SensorTemp", b"\x01" * 20)
# Deflated chunks whose streams inflate to fewer or more bytes than the shape
# needs, or not at all (a reserved block type after the stream header).
GZIP = {"compression": "gzip", "compression_opts": 6}
restore_chunk(copy("latest_quick.zscan", "bscan_deflated_short"), SWEEP + "/TX1RX1",
              zlib.compress(b"\x01" * 10), **GZIP)
restore_chunk(copy("latest_quick.zscan", "bscan_deflated_long"), SWEEP + "/TX1RX1",
              zlib.compress(b"\x01" * 417), **GZIP)
restore_chunk(copy("latest_quick.zscan", "bscan_deflate_corrupt"), SWEEP + "/TX1RX1", b"\x78\x9c\xff\xff\xff\xff",
              **GZIP)
restore_chunk(copy("latest_quick.zscan", "temp_records_deflated_short"), SWEEP + "/SensorTemp",
              zlib.compress(b"\x01" * 20), **GZIP)
restore_chunk(copy("latest_rich.zscan", "preview_deflated_short"), "Images/32x32", zlib.compress(b"\x01" * 3),
              **GZIP)
restore_chunk(copy("latest_rich.zscan", "preview_chunk_short"), "Images/32x32", b"\x01" * 3)
# A whole unfiltered chunk is sound: the reader takes it as it is.
with h5py.File(copy("latest_quick.zscan", "bscan_unfiltered"), "r+") as f:
    samples = f[SWEEP + "/TX1RX1"][...]
    del f[SWEEP + "/TX1RX1"]
    f.create_dataset(SWEEP + "/TX1RX1", data=samples, chunks=samples.shape)
# Deflated samples of a wider integer type: read through a conversion.
with h5py.File(copy("latest_quick.zscan", "bscan_deflated_int32"), "r+") as f:
    samples = f[SWEEP + "/TX1RX1"][...]
    del f[SWEEP + "/TX1RX1"]
    f.create_dataset(SWEEP + "/TX1RX1", data=samples.astype("<i4"), chunks=samples.shape, **GZIP)
free_list_into_itself(copy("latest_quick.zscan", "group_heap_free_list_loop"), ["RawData", "MetaData"])
# Sound links the group walk must follow or pass: a soft link, and a hard link
# back up to the root.
with h5py.File(copy("latest_quick.zscan", "group_links"), "r+") as f:
    f["Extra/Soft"] = h5py.SoftLink("/Measuring")
    f["Extra/Root"] = f["/"]
with h5py.File(copy("latest_quick.zscan", "groups_70_deep"), "r+") as f:
    f.create_group("/".join(["g"] * 70))


def stored_header(path, name):
    """Where the object header of the named object begins in the file."""
    with h5py.File(path, "r") as f:
        return 512 + h5py.h5o.get_info(f[name].id).addr


def patch_message_count(path, name, count):
    """Lowers the message count of a version 1 object header (its 16-bit
    field at offset 2), as HDF5 reads the messages of every chunk whatever it
    says."""
    at = stored_header(path, name)
    with open(path, "r+b") as f:
        f.seek(at + 2)
        f.write(struct.pack("<H", count))


def unterminated_tree_key(path, group):
    """Points the second key of the group's name B-tree at the end of its
    local heap, filled with letters up to the end: HDF5 compares the key as
    a C string, past the heap. The heap's free list is emptied first, so
    that the heap itself is sound. The group's symbol table message is the
    first message of its version 1 header: the B-tree and heap addresses."""
    at = stored_header(path, group)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    tree, heap = struct.unpack_from("<QQ", data, at + 16 + 8)
    size, free, segment = struct.unpack_from("<QQQ", data, 512 + heap + 8)
    if free == 1 or free >= size:
        sys.exit("no free block at the end of the heap of %s in %s" % (group, path))
    struct.pack_into("<Q", data, 512 + heap + 16, 1)
    data[512 + segment + free:512 + segment + size] = b"x" * (size - free)
    # "TREE", type, level, entries, two siblings; key 0, child 0, key 1.
    struct.pack_into("<Q", data, 512 + tree + 8 + 16 + 8 + 8, free)
    with open(path, "wb") as f:
        f.write(data)


def newest_format(path, build):
    """Objects that another HDF5 tool adds in the newest formats."""
    with h5py.File(path, "r+", libver="latest") as f:
        build(f)


def many_links(f):
    for i in range(10):
        f.create_group("Extra/g%d" % i)


def many_attributes(f):
    extra = f.create_dataset("Extra", data=np.zeros(4, "<i2"))
    for i in range(10):
        extra.attrs["a%d" % i] = i


def old_group_below_new(f):
    """A group of the oldest format, with a local heap of names, moved below
    a group of the newest format, whose links the header holds."""
    f.create_group("New")
    f.move("/Old", "/New/Old")


# The root's header names its other messages in a continuation chunk; with a
# count of 1 a walk that trusts the count never reaches its symbol table.
free_list_into_itself(copy("latest_quick.zscan", "root_heap_free_list_loop"), ["Measuring", "UserSettings"])
patch_message_count(copy("latest_quick.zscan", "root_header_count_low"), "/", 1)
free_list_into_itself(os.path.join(OUT, "root_header_count_low.zscan"), ["Measuring", "UserSettings"])
unterminated_tree_key(copy("latest_quick.zscan", "group_tree_key_unterminated"), "Measuring")
newest_format(copy("latest_quick.zscan", "group_dense_links"), many_links)
newest_format(copy("latest_quick.zscan", "dataset_dense_attributes"), many_attributes)
with h5py.File(copy("latest_quick.zscan", "old_group_below_new"), "r+") as f:
    f.create_group("Old/Inner1")
    f.create_group("Old/Inner2")
newest_format(os.path.join(OUT, "old_group_below_new.zscan"), old_group_below_new)
free_list_into_itself(os.path.join(OUT, "old_group_below_new.zscan"), ["Inner1", "Inner2"])
# A sound group of the newest format, its links in its header, with a group
# and a dataset below it.
newest_format(copy("latest_quick.zscan", "group_new_format"),
              lambda f: (f.create_group("New/Inner"), f.create_dataset("New/Values", data=np.arange(4))))


def chunked_as(path, dataset, chunks, change=None, **filters):
    """Rewrites the dataset in chunks of the given shape through the given
    filters; change(offset, stored) may then give (stored bytes, filter
    mask) for a chunk, written raw in place of what HDF5 stored."""
    with h5py.File(path, "r+") as f:
        data = f[dataset][...]
        del f[dataset]
        new = f.create_dataset(dataset, data=data, chunks=chunks, **filters)
        if change is None:
            return
        for index in range(new.id.get_num_chunks()):
            info = new.id.get_chunk_info(index)
            replaced = change(info.chunk_offset, new.id.read_direct_chunk(info.chunk_offset)[1])
            if replaced is not None:
                new.id.write_direct_chunk(info.chunk_offset, *replaced)


def second_chunk(stored):
    return lambda offset, old: stored if offset[1] != 0 else None


# Storage that HDF5 decodes itself and then copies by the chunk's shape: a
# short second one of two deflated chunks, a short shuffled and deflated
# chunk, and a shuffled chunk whose mask says deflate was skipped.
chunked_as(copy("latest_quick.zscan", "bscan_two_chunks_short"), SWEEP + "/TX1RX1", (16, 7),
           second_chunk((zlib.compress(b"\x01" * 10), 0)), **GZIP)
chunked_as(copy("latest_quick.zscan", "bscan_shuffled_short"), SWEEP + "/TX1RX1", (16, 13),
           lambda offset, old: (zlib.compress(b"\x01" * 10), 0), shuffle=True, **GZIP)
chunked_as(copy("latest_quick.zscan", "bscan_shuffled_deflate_skipped"), SWEEP + "/TX1RX1", (16, 13),
           lambda offset, old: (b"\x01" * 10, 2), shuffle=True, **GZIP)
# The same forms whole: read as HDF5 reads them.
chunked_as(copy("latest_quick.zscan", "bscan_two_chunks"), SWEEP + "/TX1RX1", (16, 7), **GZIP)
chunked_as(copy("latest_quick.zscan", "bscan_shuffled"), SWEEP + "/TX1RX1", (16, 13), shuffle=True, **GZIP)
# Edge chunks that reach past the dataset, and a chunk stored shuffled with
# deflate skipped, whole.
chunked_as(copy("latest_quick.zscan", "bscan_edge_chunks"), SWEEP + "/TX1RX1", (5, 6), shuffle=True, **GZIP)
chunked_as(copy("latest_quick.zscan", "bscan_deflate_skipped_whole"), SWEEP + "/TX1RX1", (16, 13),
           lambda offset, old: (zlib.decompress(old), 2), shuffle=True, **GZIP)
