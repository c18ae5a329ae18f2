-- Inconsistency numbers.
CREATE GENERATOR GEN_QMDTBG18_ARQUIVO_ID;
-- Number of each loaded identification key occurrence file.
CREATE GENERATOR S_QMDTBG19_RESPONSAVEL_HMLGO;
