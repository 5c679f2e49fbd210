-- Demo outside services (placeholder hosts; set the real address and
-- log-in on site) and two partners to export receipts for.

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
