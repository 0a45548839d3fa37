% file format: 2
% software version: V1.07
% hardware version: 3
% serial number: AB123456
% idNumber: 70017
% diameter: 4
% temperature: -3
% date: 01.06.2004 14:30:15
% normA: 1.5 2.25 3 4.125 5 6 7.5
% normB: 0.5 0.25 1 1 1 1 1
% fileType: 1
% fileSize: 2048
% fileStartPage: 0
% lengths: 5 3 2 0 0 0 0 401
% directions:  1 1 -1 1 1 1 1 1
% startpoint: 1
%
% 7x differential	nV
10	11	12	13	14	15	16	2
20	21	22	23	24	25	26	3
30	31	32	33	34	35	36	4
40	41	42	43	44	45	46	5
100	101	102	103	104	105	106	401
110	111	112	113	114	115	116	402
999	999	999	999	999	999	999	65535
0	1000	2000	3000	4000	5000	6000	801
7	8	9	10	11	12	65535	802
