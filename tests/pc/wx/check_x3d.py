"""Prints the number of Shape elements of an X3D (XML) file, found by Python's
own XML parser. Usage: check_x3d.py FILE"""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
print(sum(1 for element in root.iter() if element.tag.split("}")[-1] == "Shape"))
