-- Demo outside services (placeholder hosts; set the real address and
-- log-in on site) and a few documents for the back-office export.

INSERT INTO web_service (web_service, wsdl_address, end_point, user_name, passw, obs_ws) VALUES
    ('QiraImportDocFin', 'https://qira.example.invalid/qira/plugins/kwr_import/soap.php', '', 'kwr', '',
     'Export incasari si plati catre Qira'),
    ('StimaSoft R38R39', 'https://stima.example.invalid/VDNP_WS.asmx', '', '', '',
     'Rapoartele R38 si R39')
ON CONFLICT (web_service) DO NOTHING;

INSERT INTO partener (partener, cod_cci, adresa, cod_postal_adresa, reg_comert_jud, reg_comert_nr,
                      reg_comert_data, da_nu_persoana_juridica, da_nu_client) VALUES
    ('Demo Client SRL', 'RO1234567', 'Str. Exemplului 1, Bucuresti', '010101', 'J40', '123',
     DATE '2010-01-15', true, true),
    ('Ion Popescu', '1800101400001', 'Str. Florilor 2, Ploiesti', '100001', NULL, NULL, NULL, false, true)
ON CONFLICT (partener) DO NOTHING;

-- Invoices from the back-office (operator Qira, its identifier in doc_id_ext),
-- a receipt and a payment made here that settle them.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, operator, moneda, val_mon, data_scadenta, doc_id_ext,
                 cont_banca, cont_banca_eu, reprezentind) VALUES
    (DATE '2024-03-01', 'FactCI', 'Q1001', 'Demo Client SRL', 'Qira', 'Lei', 1190, DATE '2024-03-31', '5001',
     NULL, NULL, NULL),
    (DATE '2024-03-02', 'FactFI', 'Q2001', 'Demo Client SRL', 'Qira', 'Lei', 500, DATE '2024-04-01', '5002',
     NULL, NULL, NULL),
    (DATE '2024-03-05', 'Ch_INC', '123', 'Demo Client SRL', 'KWR', 'Lei', 1190, NULL, NULL,
     'RO49AAAA1B31007593840000', 'RO02BBBB0000000000000001', 'Contravaloare factura Q1001'),
    (DATE '2024-03-06', 'OP_PL', '77', 'Demo Client SRL', 'KWR', 'Lei', 500, NULL, NULL,
     'RO49AAAA1B31007593840000', 'RO02BBBB0000000000000001', 'Plata factura Q2001')
ON CONFLICT DO NOTHING;

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    (DATE '2024-03-05', 'Ch_INC', '123', DATE '2024-03-01', 'FactCI', 'Q1001', 1190),
    (DATE '2024-03-06', 'OP_PL', '77', DATE '2024-03-02', 'FactFI', 'Q2001', 500)
ON CONFLICT DO NOTHING;
