-- How long the card-receipt printing waits for the TEF manager's answer to be in its folder, in
-- milliseconds. A missing row means the same default.
INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES ('TefLimiteResposta', '10000', 'TEF: ESPERA DA RESPOSTA DO GERENCIADOR (MS)');
