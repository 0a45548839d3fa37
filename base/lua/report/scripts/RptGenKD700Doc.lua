-- The report as a page in the simple markup that word processors read; the
-- generator packs it with its pictures into one document.
local report = dofile(prm_scriptdir .. "/report_common.lua")
report.write(report.layouts.doc)
