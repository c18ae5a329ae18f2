-- Access paths beyond the primary keys. Lookups by employer (type and number) on the link
-- tables use the leading columns of their primary keys.

-- A worker's links (worker screen, payroll import, balance load).
CREATE INDEX IX_QMDTBG04_PIS ON QMDTBG04_VINCULO_EMPREGATICIO (NU_PIS);
-- A worker's accounts and registration changes.
CREATE INDEX IX_QMDTBG05_PIS ON QMDTBG05_ALTERACAO_CADASTRAL (NU_PIS);
CREATE INDEX IX_QMDTBG10_PIS ON QMDTBG10_CONTA_EMPREGADO_FGTS (NU_PIS);
-- An employer's guides, and the worker guides of a link.
CREATE INDEX IX_QMDTBG08_EMPRESA ON QMDTBG08_GUIA_TOTALIZADORA (NU_TIPO_INSCRICAO_GUIA, NU_INSCRICAO_GUIA);
CREATE INDEX IX_QMDTBG09_PIS ON QMDTBG09_GUIA_INDIVIDUAL (NU_PIS_GUIA);
-- Returns find their protocol by the file identifier and the sent employer by its guide line.
CREATE INDEX IX_QMDTBG13_IDENTIFICADOR ON QMDTBG13_PROTOCOLO (NU_IDENTIFICADOR_ARQUIVO);
CREATE INDEX IX_QMDTBG15_BARRAS ON QMDTBG15_ENVIO_EMPRESA (CO_BARRAS_ENVIO_EMPRESA);
-- Inconsistency lists are read per file kind.
CREATE INDEX IX_QMDTBG18_ARQUIVO ON QMDTBG18_INCONSISTENCIA_ARQUIVO (NU_ARQUIVO);
