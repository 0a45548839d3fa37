-- The report as a web page laid out for printing: "report.html" with its pictures.
local report = dofile(prm_scriptdir .. "/report_common.lua")
report.write(report.layouts.print)
