-- The printers' rate table and payment forms, as the device registration records them from a
-- printer that has them programmed (the emulated printers and the serial simulators come with
-- T18,00, T12,00, T07,00, T25,00 and S05,00, and these forms). A registration that finds these
-- rows keeps them.
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES
    ('ALIQUOTA1', 'T18,00', 'ALIQUOTA PROGRAMADA NO ECF'),
    ('ALIQUOTA2', 'T12,00', 'ALIQUOTA PROGRAMADA NO ECF'),
    ('ALIQUOTA3', 'T07,00', 'ALIQUOTA PROGRAMADA NO ECF'),
    ('ALIQUOTA4', 'T25,00', 'ALIQUOTA PROGRAMADA NO ECF'),
    ('ALIQUOTA5', 'S05,00', 'ALIQUOTA PROGRAMADA NO ECF'),
    ('FORMAP0', 'Dinheiro', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP1', 'Cheque', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP2', 'Rec. Diversos', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP3', 'Outros', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP4', 'Cartao', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP5', 'Cartao Debito', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF'),
    ('FORMAP6', 'PIX', 'FORMA DE PAGAMENTO PROGRAMADA NO ECF');
